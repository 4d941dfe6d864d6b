#pragma once

#include "persistence/files/FPath.h"

#include <string>
#include <string_view>

namespace qorl {

/// A URL: `scheme://user:password@host:port/path`. A text without "://" is a path alone.
class FUrl : public FPath {
    QORL_CLASS(FUrl, FPath)
    QORL_CLONE(FUrl)
    QORL_RECORD(FUrl)

public:
    FUrl() = default;
    explicit FUrl(const ConstString& text) { setFullPath(text); }
    /// The URL of a native file.
    explicit FUrl(const FPath& path);

    bool setFullPath(const ConstString& text) override;
    void getFullPath(String& text) const override;
    void setPath(const ConstString& text, bool isFolder) override;
    void getPath(String& text) const override { text = path_; }
    bool isRelative() const override;
    bool isValid() const override { return !path_.isEmpty(); }
    const String& getName() const override;
    void setName(const ConstString& name) override;
    void addFolder(const ConstString& name, bool isFolder) override { addPathSegment(name, isFolder); }
    /// Drops the last segment, keeping the final `/`.
    bool up() override;
    bool isRoot() const override;

    /// Encodes the segment and puts it behind the path; with `isFolder` a final `/`.
    void addPathSegment(const ConstString& segment, bool isFolder);

    const String& scheme() const { return scheme_; }
    const String& host() const { return host_; }
    int32_t port() const { return port_; }
    const String& path() const { return path_; }
    const String& user() const { return user_; }
    const String& password() const { return password_; }
    bool isFile() const;

    /// Percent encoding of all but lower-case letters and `& + - . / 0-9 = ? A-Z _`. A wide text stays wide.
    static void encode(String& text, bool asUtf8 = true);
    static void decode(String& text);
    /// The port that URLs of `scheme` have when they name none.
    static void registerPort(std::string_view scheme, int32_t port);

    /// A reference of a document to a file beside or below it: `reference`, with `/` or `\` between parts,
    /// taken from the folder `base` (both UTF-8). Empty when the reference is absolute, names a scheme or a
    /// drive, or would leave `base` by "..", on the disk also by a link.
    static std::string resolveInside(std::string_view base, std::string_view reference);

private:
    String scheme_;
    String host_;
    int32_t port_ = 0;
    String path_;
    String user_;
    String password_;
    mutable String lastSegment_;
};

} // namespace qorl
