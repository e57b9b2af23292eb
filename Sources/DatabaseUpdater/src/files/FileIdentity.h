#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Veltor::Nds::Update {

// What tells one state of a file from another without reading it: device, inode, size and the
// modification and change times. A file replaced by rename gets another inode; one changed in
// place gets new times, and its change time cannot be set back from user space.
//
// Time stamps have a granularity (a kernel tick on most file systems, two seconds for FAT's
// modification time), so a change made within the same tick as the previous one may leave every
// field as it was. A state is therefore only trusted to identify the content once it is
// "settled": its times lie further in the past than the granularity, so that any later change
// must show as a newer time.
struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    // The regular file at path (links followed); empty when there is none.
    static std::optional<FileIdentity> of(const std::string& path);
    // The regular file open as fd; empty when fd is not one.
    static std::optional<FileIdentity> ofOpenFile(int fd);

    // The wall clock that file systems stamp times from, in nanoseconds.
    static int64_t now();

    // True when a change made at or after the time given (taken before the file was read) is
    // bound to show in the times. Time stamps that carry no fraction of a second come from a
    // coarse file system and need a longer margin.
    bool isSettledAt(int64_t timeNs) const;

    bool operator==(const FileIdentity& other) const;
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

} // namespace Veltor::Nds::Update
