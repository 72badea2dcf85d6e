#pragma once

// POSIX only: what a replaced file keeps besides its bytes.

#include "xlsx/status.h"

#include <QByteArray>

#include <sys/types.h>

namespace harvelo::xlsx {

// Gives the file open as `fd` the permission bits `mode` and the extended
// attributes of the file at `from` (its POSIX ACL, system.posix_acl_access,
// among them), dropping those `fd` has that `from` has not. An ACL the file
// system refuses leaves the stricter mode: the group gets what both its own
// entry and the ACL's mask allowed, so nobody gains access. Attributes the
// system keeps from us (security.*, trusted.* for anyone but root) stay as
// they are. Fails only when the mode itself cannot be set.
Status copyMetadata(const QByteArray& from, int fd, mode_t mode);

// The group bits (0..7) an ACL in the kernel's xattr form grants at most to
// anyone but the owner and others: its group entry within its mask; -1 when
// it is not such an ACL.
int strictestGroupBits(const QByteArray& acl);

}  // namespace harvelo::xlsx
