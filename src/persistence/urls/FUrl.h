#pragma once

#include "persistence/files/FPath.h"

#include <string>
#include <string_view>

namespace qorl {

class FNPath;

/// A URL, with the operations of a path: `scheme://user:password@host:port/path`.
///
/// A text without "://" is a path alone: it stands for itself, as users and programs write native paths. With
/// a scheme, `path` is the URL's own form, in which a character that would mean something else stands as "%"
/// and two digits (RFC 3986); what goes through the name (`getName`, `setName`, `addFolder`, `setFileType`)
/// is plain, and is encoded and decoded on the way.
///
/// A text or a name with a character 0 in it, and one that memory does not suffice for, leaves the URL empty:
/// a part of it would name another place. So does a copy without memory.
/// Threading: as a path, one thread at a time; a URL that nobody changes may be read by many.
class FUrl : public FPath {
    QORL_CLASS(FUrl, FPath)
    QORL_CLONE(FUrl)
    QORL_RECORD(FUrl)

public:
    /// The schemes of the system. `hasScheme` takes them.
    static constexpr const char* fileScheme = "file://";
    static constexpr const char* networkScheme = "smb:";
    static constexpr const char* archiveScheme = "archive:";
    static constexpr const char* resourceScheme = "qres:";
    static constexpr const char* plateScheme = "pitchplate:";
    static constexpr const char* tonePackScheme = "tonepack:";
    static constexpr const char* virtualScheme = "vfs:";
    static constexpr int32_t maxPort = 65535;

    FUrl() = default;
    FUrl(const FUrl& other);
    FUrl(FUrl&& other) noexcept = default;
    FUrl& operator=(const FUrl& other);
    FUrl& operator=(FUrl&& other) noexcept = default;
    explicit FUrl(const ConstString& text) { setFullPath(text); }
    /// A copy of a URL. Of a plain path whose text has a scheme: that URL. Of any other path: its file URL,
    /// when it is absolute, or the path alone.
    explicit FUrl(const FPath& path);
    /// A host that is spoken to, or a place on it.
    FUrl(const ConstString& scheme, const ConstString& host, int32_t port, const ConstString& path = {});

    /// Takes the text apart, without the blanks at its ends. For "file" all of the rest is the path. Else
    /// the rest up to the first `/` is `user:password@host:port`, of which only the host must be there, a
    /// host in brackets may hold colons, and what is behind the `/` is the path. Without a port the one that
    /// was registered for the scheme is taken.
    ///
    /// False, and an empty URL, for a scheme without a name and a port that is no number up to `maxPort`.
    bool setFullPath(const ConstString& text) override;
    /// Without the user and the password, so that they land in no log and no stored file.
    void getFullPath(String& text) const override;
    void setPath(const ConstString& text, bool isFolder) override;
    void getPath(String& text) const override;

    void setName(const ConstString& name) override;
    void setFileType(const FFileType& type, bool replace = false) override;
    /// In the URL's own form; one with a scheme moves the last part of the path to that place.
    void setFolder(const ConstString& text) override;
    void addFolder(const ConstString& name, bool isFolder) override;
    /// Drops the last segment, keeping the final `/`. False at the root, or when nothing is left.
    bool up() override;
    /// Takes a native path: its file URL, or the path alone when it is relative.
    void setNative(const ConstString& text) override;

    /// There must be a path; a host alone is not enough.
    bool isValid() const override { return !path_.isEmpty(); }
    bool isRoot() const override;
    bool isRelative() const override;
    /// Of the native path that the URL leads to, if it does; "smb:" leads to the network in any case.
    bool isRemovable() const override;
    bool isNetwork() const override;
    bool isHidden() const override;
    void getDriveName(String& text) const override;

    /// Encodes the segment and puts it behind the path, with a `/` between them and, with `isFolder`, at the
    /// end.
    void addPathSegment(const ConstString& segment, bool isFolder);

    const String& scheme() const { return scheme_; }
    const String& host() const { return host_; }
    /// 0 for none.
    int32_t port() const { return port_; }
    const String& path() const { return path_; }
    const String& user() const { return user_; }
    const String& password() const { return password_; }

    /// Whether this is the URL's scheme, case aside, up to the colon of `scheme`.
    bool hasScheme(std::string_view scheme) const;
    /// The path without percent signs, as a file system knows it, in UTF-8. May hold any character, and "..".
    std::string plainPath() const;
    /// The place on the native disk: of a path alone, of a file URL and of an "smb:" URL to a share that is
    /// mounted. "/Volumes/NAME/" at the start of a file URL's path leads to the mounted volume of that name,
    /// if there is one. False, and `path` unchanged, for all else, and for a path with a character 0 in it.
    bool getNativePath(FNPath& path) const;
    /// One spelling for all that mean the same by RFC 3986, section 6.2.2: scheme and host in lower case, no
    /// encoding that isn't needed, no "." and ".." segments, no port that the scheme has anyway.
    std::string normalForm() const;

    /// By `normalForm`, and by user and password.
    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;

    /// The binary form: that of a path, then scheme, host, the port in 32 bits, path. Neither here nor in
    /// attributes, which hold the whole text, is there a user or a password.
    bool save(FBinaryStream& stream) const override;
    bool load(FBinaryStream& stream) override;
    bool restoreAttributes(FAttributes* attributes) override;

    /// Percent encoding of each byte but lower-case letters and `& + - . / 0-9 = ? A-Z _`, with two digits in
    /// lower case. A wide text stays wide. With `asUtf8` the bytes are those of UTF-8; else a character has
    /// one byte (Latin-1), unless one above 255 makes that impossible.
    static void encode(String& text, bool asUtf8 = true);
    /// The reverse. A "%" without two digits behind it stands for itself; bytes that are no UTF-8 count as
    /// Latin-1.
    static void decode(String& text);
    /// The port that URLs of `scheme` ("http") have when they name none; 0 takes it away. False for what is
    /// no port, and without memory. Any thread.
    static bool registerPort(std::string_view scheme, int32_t port);

    /// A reference of a document to a file beside or below it: `reference`, with `/` or `\` between parts,
    /// taken from the folder `base` (both native paths in UTF-8). Empty when the reference is absolute, names
    /// a scheme or a drive, or would leave `base` by "..", on the disk also by a link.
    static std::string resolveInside(std::string_view base, std::string_view reference);

private:
    bool takeApart(std::u16string_view text);
    bool takeAuthority(std::u16string_view authority);
    void adopt(std::u16string_view path, bool isFolder);
    void adoptNative(const FPath& path);
    /// All of the path but its last segment, and the last segment without a final `/`.
    std::u16string_view folderPart() const;
    std::u16string_view lastPart() const;
    void clearAll();
    void clearUnlessCopyOf(const FUrl& other);

    String scheme_;
    String host_;
    int32_t port_ = 0;
    String path_;
    String user_;
    String password_;
};

} // namespace qorl
