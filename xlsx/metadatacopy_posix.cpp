#include "xlsx/devicewrite.h"
#include "xlsx/metadatacopy.h"

#include <QList>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace harvelo::xlsx {

namespace {

const char kAccessAcl[] = "system.posix_acl_access";

// The names in a list as listxattr() gives it: each ends with a NUL.
QList<QByteArray> namesIn(const QByteArray& list) {
    QList<QByteArray> names;
    for (const QByteArray& name : list.split('\0')) {
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// A list of attribute names or an attribute's value, asked twice: the first
// call says how long it is. Empty for none, or where the file system keeps
// no attributes.
template <typename Ask>
QByteArray askSized(Ask ask) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ask(nullptr, 0);
        if (size <= 0)
            return QByteArray();
        QByteArray buffer(int(size), '\0');
        const ssize_t got = ask(buffer.data(), size_t(buffer.size()));
        if (got >= 0) {
            buffer.resize(int(got));
            return buffer;
        }
        if (errno != ERANGE)  // grew in between: ask again
            return QByteArray();
    }
    return QByteArray();
}

}  // namespace

int strictestGroupBits(const QByteArray& acl) {
    // struct posix_acl_xattr_header { le32 version = 2 }, then entries of
    // { le16 tag, le16 permissions, le32 id }.
    constexpr int kHeader = 4, kEntry = 8;
    const auto number = [&acl](int at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(acl.at(at + i));
        return value;
    };
    if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0 || number(0, 4) != 2)
        return -1;
    int group = -1;
    int mask = 7;
    for (int at = kHeader; at < acl.size(); at += kEntry) {
        const quint32 tag = number(at, 2);
        const int permissions = int(number(at + 2, 2) & 7);
        if (tag == 0x04)  // ACL_GROUP_OBJ
            group = permissions;
        else if (tag == 0x10)  // ACL_MASK
            mask = permissions;
    }
    return group < 0 ? -1 : group & mask;
}

Status copyMetadata(const QByteArray& from, int fd, mode_t mode) {
    const QList<QByteArray> wanted = namesIn(askSized(
        [&](char* list, size_t size) { return ::listxattr(from.constData(), list, size); }));
    const QList<QByteArray> present =
        namesIn(askSized([&](char* list, size_t size) { return ::flistxattr(fd, list, size); }));
    // What the new file inherited (a folder's default ACL) and the earlier
    // one did not have goes first.
    for (const QByteArray& name : present) {
        if (!wanted.contains(name) && ::fremovexattr(fd, name.constData()) != 0) {
            // The system keeps it (a security label): nothing of the
            // earlier file's is lost by it.
        }
    }
    if (::fchmod(fd, mode) != 0)
        return systemFailure(errno);
    for (const QByteArray& name : wanted) {
        const QByteArray value = askSized([&](char* buffer, size_t size) {
            return ::getxattr(from.constData(), name.constData(), buffer, size);
        });
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0)
            continue;
        if (name != kAccessAcl)
            continue;  // an attribute this file system or this user may not set
        // Without its ACL the group bits would grant what the mask did.
        const int group = strictestGroupBits(value);
        const mode_t stricter = (mode & ~mode_t(070)) | mode_t(group < 0 ? 0 : group << 3);
        if (::fchmod(fd, stricter) != 0)
            return systemFailure(errno);
    }
    return Status();
}

}  // namespace harvelo::xlsx
