#include "persistence/urls/FUrl.h"

#include "persistence/SettingsFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace qorl {
namespace {

std::string textOf(const String& text) {
    return text.toUtf8();
}

TEST(FUrl, TakesATextApart) {
    struct Case {
        const char* text;
        const char* parts; ///< scheme user password host port path
        const char* written;
    };
    FUrl::registerPort("lumq", 6991);
    const Case cases[] = {
        {"http://me:secret@host:80/a/b", "http|me|secret|host|80|a/b", "http://host:80/a/b"},
        {" http://me@host/ ", "http|me||host|0|", "http://host"},
        {"file:///home/x.png", "file||||0|/home/x.png", "file:///home/x.png"},
        {"images/x.png", "||||0|images/x.png", "images/x.png"},
        {"lumq://studio/box", "lumq|||studio|6991|box", "lumq://studio:6991/box"},
        {"lumq://studio:7/box", "lumq|||studio|7|box", "lumq://studio:7/box"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FUrl url{ConstString(c.text)};
        EXPECT_EQ(textOf(url.scheme()) + '|' + textOf(url.user()) + '|' + textOf(url.password()) + '|' +
                      textOf(url.host()) + '|' + std::to_string(url.port()) + '|' + textOf(url.path()),
                  c.parts);
        String text;
        url.getFullPath(text);
        EXPECT_EQ(textOf(text), c.written);
    }
    EXPECT_FALSE(FUrl(ConstString("http://host")).isValid());
}

TEST(FUrl, EncodesAndDecodes) {
    struct Case {
        const char16_t* plain;
        const char16_t* encoded;
    };
    for (const auto& c : {Case{u"a b", u"a%20b"}, Case{u"&=?+-./_09AZ", u"&=?+-./_09AZ"},
                          Case{u"\u00E4%", u"%c3%a4%25"}, Case{u"\n", u"%0a"}}) {
        String text(c.plain);
        FUrl::encode(text);
        EXPECT_EQ(text.view16(), c.encoded);
        FUrl::decode(text);
        EXPECT_EQ(text.view16(), c.plain);
    }
    String odd("%zz%4%41%");
    FUrl::decode(odd);
    EXPECT_STREQ(odd.text8(), "%zz%4A%");
    EXPECT_FALSE(odd.isWide());
    String latin(u"%e4");
    FUrl::decode(latin);
    EXPECT_EQ(latin.view16(), u"\u00E4");
}

TEST(FUrl, AddsAndDropsSegments) {
    FUrl url{ConstString("archive://skin/a")};
    url.addPathSegment("b c", true);
    EXPECT_EQ(textOf(url.path()), "a/b%20c/");
    EXPECT_EQ(textOf(url.getName()), "b%20c");
    EXPECT_TRUE(url.up());
    EXPECT_EQ(textOf(url.path()), "a/");
    EXPECT_TRUE(url.up());
    EXPECT_EQ(textOf(url.path()), "");
    EXPECT_FALSE(url.up());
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(FUrl::resolveInside(skin, c.reference), c.resolved ? skin + c.resolved : "");
    }
}

} // namespace
} // namespace qorl
