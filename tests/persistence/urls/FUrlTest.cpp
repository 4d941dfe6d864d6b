#include "persistence/urls/FUrl.h"

#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "support/FailingAllocation.h"
#include "support/LittleCost.h"
#include "support/SettingsFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace qorl {
namespace {

std::string partsOf(const FUrl& url) {
    return url.scheme().toUtf8() + '|' + url.user().toUtf8() + '|' + url.password().toUtf8() + '|' +
           url.host().toUtf8() + '|' + std::to_string(url.port()) + '|' + url.path().toUtf8();
}

TEST(FUrl, TakesATextApart) {
    struct Case {
        const char* text;
        const char* parts; ///< scheme user password host port path
        const char* written;
    };
    FUrl::registerPort("Lumq:", 6991);
    const Case cases[] = {
        {"http://me:secret@host:80/a/b", "http|me|secret|host|80|a/b", "http://host:80/a/b"},
        {"  http://me@host/ ", "http|me||host|0|", "http://host"},
        {"http://:p@ss:w@host/x", "http||p@ss:w|host|0|x", "http://host/x"},
        {"http://host//x", "http|||host|0|/x", "http://host//x"},
        {"ldap://[2001:db8::7]/c=GB?one", "ldap|||[2001:db8::7]|0|c=GB?one", "ldap://[2001:db8::7]/c=GB?one"},
        {"ldap://[2001:db8::7]:389/", "ldap|||[2001:db8::7]|389|", "ldap://[2001:db8::7]:389"},
        {"telnet://192.0.2.16:80/", "telnet|||192.0.2.16|80|", "telnet://192.0.2.16:80"},
        {"ftp://ftp.is.co.za/rfc/rfc1808.txt", "ftp|||ftp.is.co.za|0|rfc/rfc1808.txt",
         "ftp://ftp.is.co.za/rfc/rfc1808.txt"},
        {"file:///home/x.png", "file||||0|/home/x.png", "file:///home/x.png"},
        {"file://me:pw@host:80/x", "file||||0|me:pw@host:80/x", "file:///me:pw@host:80/x"},
        {"FILE:///x", "FILE||||0|/x", "FILE:///x"},
        {"images/x.png", "||||0|images/x.png", "images/x.png"},
        {"mailto:John.Doe@example.com", "||||0|mailto:John.Doe@example.com", "mailto:John.Doe@example.com"},
        {"lumq://studio/box", "lumq|||studio|6991|box", "lumq://studio:6991/box"},
        {"lumq://studio:/box", "lumq|||studio|6991|box", "lumq://studio:6991/box"},
        {"LUMQ://studio:7", "LUMQ|||studio|7|", "LUMQ://studio:7"},
        {"archive://a\xC3\xA4/\xE2\x82\xAC", "archive|||a\xC3\xA4|0|\xE2\x82\xAC",
         "archive://a\xC3\xA4/\xE2\x82\xAC"},
        {"http://host:65535/x", "http|||host|65535|x", "http://host:65535/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FUrl url{ConstString("left://over:1/x")};
        EXPECT_TRUE(url.setFullPath(c.text));
        EXPECT_EQ(partsOf(url), c.parts);
        EXPECT_EQ(url.toUtf8(), c.written);
        EXPECT_TRUE(url.scheme().isWide() && url.host().isWide() && url.path().isWide());
    }
    EXPECT_FALSE(FUrl(ConstString("http://host")).isValid()) << "a path is needed";
}

TEST(FUrl, IsEmptyWhereItCannotBeBuilt) {
    for (const char* text :
         {"://host/x", "http://host:65536/x", "http://host:99999999999999999999/x", "http://host:-1/x",
          "http://host:80a/x", "http://host:8:0/x", "http://[::1]x:/y:"}) {
        SCOPED_TRACE(text);
        FUrl url{ConstString("left://over:1/x")};
        const bool isBuilt = url.setFullPath(text);
        EXPECT_TRUE(!isBuilt || std::string_view(text).starts_with("http://["));
        if (!isBuilt) {
            EXPECT_FALSE(url.isValid());
            EXPECT_EQ(partsOf(url), "||||0|");
        }
    }
    FUrl url{ConstString("left://over:1/x")};
    EXPECT_FALSE(url.setFullPath(ConstString(u"http://host/a\0b", 15)));
    EXPECT_FALSE(url.isValid());
    url = FUrl(ConstString("http://host/a"));
    url.addFolder(ConstString(u"x\0y", 3), true);
    EXPECT_FALSE(url.isValid());
    EXPECT_FALSE(FUrl("http", "host", FUrl::maxPort + 1, "x").isValid());
    EXPECT_FALSE(FUrl::registerPort("odd", FUrl::maxPort + 1) || FUrl::registerPort("odd", -1));
}

TEST(FUrl, EncodesAndDecodes) {
    struct Case {
        const char16_t* plain;
        const char16_t* encoded;
    };
    for (const auto& c : {Case{u"a b", u"a%20b"}, Case{u"&+-./0189=?AZ_az", u"&+-./0189=?AZ_az"},
                          Case{u"!$'()*,;:@~#[]\\", u"%21%24%27%28%29%2a%2c%3b%3a%40%7e%23%5b%5d%5c"},
                          Case{u"\u00E4%", u"%c3%a4%25"}, Case{u"\n\x01", u"%0a%01"},
                          Case{u"\U0001D11E", u"%f0%9d%84%9e"}, Case{u"", u""}}) {
        String text(c.plain);
        FUrl::encode(text);
        EXPECT_EQ(text.view16(), c.encoded);
        FUrl::decode(text);
        EXPECT_EQ(text.view16(), c.plain);
        EXPECT_TRUE(text.isWide());
    }
    String nul(u"a\0b", 3);
    FUrl::encode(nul);
    EXPECT_EQ(nul.toUtf8(), "a%00b");
    FUrl::decode(nul);
    EXPECT_EQ(nul.size(), 3);
    String latin(u"\u00E4");
    FUrl::encode(latin, false);
    EXPECT_EQ(latin.toUtf8(), "%e4") << "one byte without UTF-8";
    FUrl::decode(latin);
    EXPECT_EQ(latin.view16(), u"\u00E4");
    String beyond(u"\u20AC");
    FUrl::encode(beyond, false);
    EXPECT_EQ(beyond.toUtf8(), "%e2%82%ac");
}

TEST(FUrl, LeavesWhatIsNoEncodingAlone) {
    for (const char* text : {"%", "%4", "%zz", "%4g", "a%", "a%%", "%-1", "% 1"}) {
        String decoded(text);
        FUrl::decode(decoded);
        EXPECT_STREQ(decoded.text8(), text);
    }
    String odd("%zz%4%41%");
    FUrl::decode(odd);
    EXPECT_FALSE(odd.isWide());
    EXPECT_STREQ(odd.text8(), "%zz%4A%");
    String cut(u"%e2%82");
    FUrl::decode(cut);
    EXPECT_EQ(cut.view16(), u"\u00E2\u0082") << "half a character is no UTF-8";
}

TEST(FUrl, AddsAndDropsSegments) {
    FUrl url{ConstString("archive://skin/a")};
    url.addPathSegment("b c", true);
    EXPECT_EQ(url.path().toUtf8(), "a/b%20c/");
    EXPECT_EQ(url.getName().toUtf8(), "b c") << "a name is plain";
    EXPECT_EQ(url.getFolder().toUtf8(), "a/");
    EXPECT_TRUE(url.isFolder());
    url.addFolder(u"\u00E4%.txt", false);
    EXPECT_EQ(url.path().toUtf8(), "a/b%20c/%c3%a4%25.txt");
    EXPECT_EQ(url.getName(), ConstString(u"\u00E4%.txt"));
    EXPECT_FALSE(url.isFolder());
    std::string way;
    while (url.up())
        way += url.path().toUtf8() + ' ';
    EXPECT_EQ(way, "a/b%20c/ a/  ");
    EXPECT_EQ(url.toUtf8(), "archive://skin");

    FUrl file{ConstString("file:///tmp/x")};
    EXPECT_TRUE(file.up());
    EXPECT_TRUE(file.up() ? file.isRoot() : true);
    while (file.up()) {}
    EXPECT_EQ(file.toUtf8(), "file:///") << "above the root there is nothing";
    FUrl twice{ConstString("http://h/a//b")};
    EXPECT_TRUE(twice.up());
    EXPECT_EQ(twice.path().toUtf8(), "a//");
}

TEST(FUrl, IsAPathByItsName) {
    FUrl url{ConstString("file:///a%20b/c%2ctar.gz/")};
    EXPECT_EQ(url.getName().toUtf8(), "c,tar.gz");
    String text;
    url.getExtension(text);
    EXPECT_EQ(text.toUtf8(), "gz");
    url.getBaseName(text, true);
    EXPECT_EQ(text.toUtf8(), "c,tar");
    url.setName("new name");
    EXPECT_EQ(url.toUtf8(), "file:///a%20b/new%20name/");
    url.setFileType(FFileType::xmlFile());
    EXPECT_EQ(url.toUtf8(), "file:///a%20b/new%20name.xml/");
    url.setFolder("/z");
    EXPECT_EQ(url.toUtf8(), "file:///z/new%20name.xml/");
    url.setFolder("vfs://host/a%20b");
    EXPECT_EQ(url.toUtf8(), "vfs://host/a%20b/new%20name.xml/") << "to another place";
    url.setNative("/y/new name.xml");
    FFileType type;
    url.getFileType(type);
    EXPECT_EQ(type.extension().toUtf8(), "xml") << "of the file, wherever it lies";
    FUrl slash{ConstString("vfs://host/a%2fb")};
    slash.setFileType(FFileType::xmlFile());
    EXPECT_EQ(slash.toUtf8(), "vfs://host/a%2fb.xml") << "a name stays one segment";
    for (const char* kept : {"vfs://host/a!b.xml", "vfs://host/a%00"}) {
        FUrl same{ConstString(kept)};
        same.setFileType(FFileType::xmlFile());
        EXPECT_EQ(same.toUtf8(), kept) << "nothing to change";
    }
    FUrl root{ConstString("/")};
    root.setName("x");
    EXPECT_EQ(root.toUtf8(), "/x");
    url.setPath("only", false);
    url.setName("other");
    EXPECT_EQ(url.path().toUtf8(), "other");
    FUrl alone{ConstString("a/b c")};
    alone.addFolder("d e", false);
    EXPECT_EQ(alone.toUtf8(), "a/b c/d e") << "without a scheme nothing is encoded";
    EXPECT_TRUE(alone.isRelative());
    EXPECT_FALSE(FUrl(ConstString("/a")).isRelative());
    EXPECT_FALSE(url.isRelative());
}

TEST(FUrl, LeadsToTheDiskAndBack) {
    struct Case {
        const char* url;
        const char* native; ///< null where there is none
    };
    const Case cases[] = {
        {"file:///tmp/a%20b", "/tmp/a b"},
        {"file:///tmp/%2525", "/tmp/%25"},
        {"file:///a b/\xC3\xA4", "/a b/\xC3\xA4"},
        {"file://tmp/x", "/tmp/x"},
        {"/tmp/100%41", "/tmp/100%41"},
        {"sub/x", "sub/x"},
        {"file:///tmp/%", "/tmp/%"},
        {"file:///x%00y", nullptr},
        {"http://host/x", nullptr},
        {"vfs://a/x", nullptr},
        {"smb://no-such-host/share/x", nullptr},
        {"file:///Volumes/no such volume/x", "/Volumes/no such volume/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        FNPath path;
        ASSERT_EQ(FUrl(ConstString(c.url)).getNativePath(path), c.native != nullptr);
        EXPECT_EQ(path.toUtf8(), c.native ? c.native : "");
    }
    for (const char* native : {"/a b/c#d/\xC3\xA4;%41?.txt", "/x y ", "/", "relative/100%41", "/line\nend"}) {
        SCOPED_TRACE(native);
        const FUrl url{FNPath(native)};
        FNPath back;
        EXPECT_TRUE(FUrl(ConstString(std::string_view(url.toUtf8()))).getNativePath(back)) << url.toUtf8();
        EXPECT_EQ(back.toUtf8(), native) << url.toUtf8();
    }
    EXPECT_EQ(FUrl(FNPath("/a b/~x(1).txt")).toUtf8(), "file:///a%20b/~x(1).txt");
    for (const auto& volume : platform::listVolumes()) {
        if (volume.name == "/")
            continue;
        FUrl url{ConstString("file:///Volumes")};
        url.addPathSegment(ConstString(std::string_view(volume.name)), true);
        url.addPathSegment("x", false);
        FNPath path;
        EXPECT_TRUE(url.getNativePath(path));
        EXPECT_EQ(path.toUtf8(), volume.root + "/x");
        url.setName("a");
        url.addPathSegment("../../../x", false);
        EXPECT_FALSE(url.getNativePath(path)) << "out of its volume";
    }
}

TEST(FUrl, HasOneFormForAllThatMeansTheSame) {
    struct Case {
        const char* text;
        const char* normal;
    };
    FUrl::registerPort("web", 80);
    // RFC 3986, sections 5.2.4, 5.4 (the paths of its resolved references) and 6.2.
    const Case cases[] = {
        {"eXAMPLE://a/./b/../b/%63/%7bfoo%7d", "example://a/b/c/%7bfoo%7d"},
        {"example://a/b/c/%7Bfoo%7D", "example://a/b/c/%7bfoo%7d"},
        {"WEB://www.EXAMPLE.com/", "web://www.example.com/"},
        {"web://example.com", "web://example.com/"},
        {"web://example.com:80/", "web://example.com/"},
        {"web://example.com:/", "web://example.com/"},
        {"web://example.com:81/", "web://example.com:81/"},
        {"web://a/%7Esmith/%2E%2E/%41%2f", "web://a/A%2f"},
        {"web://a/a/b/c/./../../g", "web://a/a/g"},
        {"web://a/mid/content=5/../6", "web://a/mid/6"},
        {"web://a/b/c/../../../g", "web://a/g"},
        {"web://a/b/c/../../../../g", "web://a/g"},
        {"web://a/b/c/g.", "web://a/b/c/g."},
        {"web://a/b/c/..g", "web://a/b/c/..g"},
        {"web://a/b/c/./g/.", "web://a/b/c/g/"},
        {"web://a/b/c/g;x=1/../y", "web://a/b/c/y"},
        {"web://a/b/c/..", "web://a/b/"},
        {"web://a/b/../..", "web://a/"},
        {"file:///a/./b", "file:///a/b"},
        {"file://a/b", "file:///a/b"},
        {"web://a/b c", "web://a/b%20c"},
        {"a/./b", "a/b"},
        {"../x", "../x"},
        {"a/../../../b", "../../b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FUrl(ConstString(c.text)).normalForm(), c.normal) << c.text;
    const FUrl one{ConstString("WEB://host/%41")};
    const FUrl same{ConstString("web://HOST:80/A")};
    const FUrl login{ConstString("web://me@host/A")};
    EXPECT_TRUE(one.isEqual(static_cast<const CmObject*>(&same)));
    EXPECT_FALSE(one.isEqual(static_cast<const CmObject*>(&login)));
    EXPECT_LT(one.compare(&login), 0);
}

TEST(FUrl, IsStoredWithoutItsLogin) {
    FMemoryStream stream;
    FUrl url{ConstString("web://me:secret@host:81/a%20b/c.txt")};
    EXPECT_TRUE(url.save(stream));
    std::string bytes(static_cast<size_t>(stream.tell()), '\0');
    stream.rewind();
    stream.read(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    const std::string end("\x51\0\0\0"
                          "\x0f\0\0\0"
                          "a%20b/c.txt\0"
                          "\xef\xbb\xbf",
                          23);
    EXPECT_TRUE(bytes.ends_with(end)) << "the port in 32 bits, then the counted path";
    FUrl loaded;
    stream.rewind();
    EXPECT_TRUE(loaded.load(stream));
    EXPECT_EQ(partsOf(loaded), "web|||host|81|a%20b/c.txt");
    EXPECT_EQ(loaded.getName().toUtf8(), "c.txt");
    for (size_t length = 0; length < bytes.size(); ++length) {
        FMemoryStream cut{std::string_view(bytes).substr(0, length)};
        EXPECT_FALSE(loaded.load(cut)) << "cut behind " << length << " bytes";
        EXPECT_EQ(partsOf(loaded), "web|||host|81|a%20b/c.txt");
    }
    for (const size_t place : {size_t{0}, bytes.size() - 19})
        for (const int32_t count : {50001, std::numeric_limits<int32_t>::max()}) {
            const std::string damaged =
                std::string(bytes).replace(place, 4, reinterpret_cast<const char*>(&count), 4);
            const LittleCost cost(damaged.size());
            FMemoryStream counted{std::string_view(damaged)};
            EXPECT_FALSE(loaded.load(counted)) << count << " at byte " << place;
            EXPECT_EQ(partsOf(loaded), "web|||host|81|a%20b/c.txt");
        }
    for (const char* native : {" dir/name ", "dir/x://y", "file"}) {
        FUrl alone;
        alone.setPath(native, false);
        FAttributes attributes;
        alone.storeAttributes(&attributes);
        EXPECT_TRUE(loaded.restoreAttributes(&attributes));
        EXPECT_EQ(partsOf(loaded), partsOf(alone)) << native;
    }
    url.setPath(ConstString(std::string_view(std::string(50000, 'x'))), false);
    FMemoryStream none;
    EXPECT_FALSE(url.save(none)) << "could not be read back";
    EXPECT_EQ(none.tell(), 0);
}

TEST(FUrl, IsWholeOrEmptyWithoutMemory) {
    failEachAllocation([](FailingAllocation& allocation) {
        FUrl url{ConstString("http://old:old@old:1/old")};
        const ConstString text("http://user:password@host:8080/folder%20name/file%20name.xml");
        const bool isSet = allocation.during([&] { return url.setFullPath(text); });
        EXPECT_EQ(isSet, !allocation.hasFailed());
        EXPECT_EQ(partsOf(url),
                  isSet ? "http|user|password|host|8080|folder%20name/file%20name.xml" : "||||0|");
    });
    using Change = void (*)(FUrl&);
    struct Row {
        Change change;
        const char* expected;
    };
    const FFileType type("Text", "text that is long enough for a block", "text/plain");
    static const FFileType* extension = &type;
    const Row rows[] = {
        {[](FUrl& url) { url.addPathSegment("a name long enough for a block", true); },
         "folder%20name%20that%20is%20long/a%20name%20long%20enough%20for%20a%20block/"},
        {[](FUrl& url) { url.setName("another name that is long"); }, "another%20name%20that%20is%20long"},
        {[](FUrl& url) { url.setFileType(*extension); },
         "folder%20name%20that%20is%20long.text%20that%20is%20long%20enough%20for%20a%20block"},
        {[](FUrl& url) { url.setFolder("some/folder"); }, "some/folder/folder%20name%20that%20is%20long"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        failEachAllocation([&row](FailingAllocation& allocation) {
            FUrl url{ConstString("http://host/folder%20name%20that%20is%20long")};
            allocation.during([&] { row.change(url); });
            if (url.isValid() || !allocation.hasFailed()) {
                EXPECT_EQ(url.path().toUtf8(), row.expected);
                EXPECT_EQ(url.host().toUtf8(), "host");
            }
        });
    }
}

TEST(FUrl, NeverLeavesTheFolderOfADocument) {
    const SettingsFolder folder;
    folder.write("skin/images/knob.png", "png");
    folder.write("secret.txt", "secret");
    std::filesystem::create_symlink(folder / "secret.txt", folder / "skin/link.txt");
    std::filesystem::create_directory_symlink(folder / "skin/images", folder / "skin/inner");
    const std::string skin = folder / "skin";
    struct Case {
        const char* reference;
        const char* resolved; ///< below the skin's folder; null when it is refused
    };
    const Case cases[] = {
        {"images/knob.png", "/images/knob.png"},
        {"images\\knob.png", "/images/knob.png"},
        {"./images//../images/knob.png", "/images/knob.png"},
        {"missing.png", "/missing.png"},
        {"inner/knob.png", "/inner/knob.png"},
        {"a:b/../x", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"../secret.txt", nullptr},
        {"images/../../secret.txt", nullptr},
        {"..\\secret.txt", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"C:\\x", nullptr},
        {"file:///etc/passwd", nullptr},
        {"link.txt", nullptr},
        {"x\ny", nullptr},
    };
    std::string endless;
    while (endless.size() < 2'000'000)
        endless += "a/";
    FUrl::resolveInside(skin, endless); // comes back before the test's time is up
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(FUrl::resolveInside(skin, c.reference), c.resolved ? skin + c.resolved : "");
    }
}

} // namespace
} // namespace qorl
