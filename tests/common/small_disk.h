#pragma once
// A small file system of its own (a tmpfs mount, which needs root) for the tests of a full
// disk: mounted over a directory of the test's temporary directory for the test's lifetime.
// Where it cannot be mounted the test skips with the reason.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>

namespace qaltin::testing {

class small_disk {
public:
    // `size` as tmpfs takes it ("64k").
    small_disk(const QString& dir, const char* size) : at_(QFile::encodeName(dir))
    {
        if (!QDir().mkpath(dir)) {
            why_ = "the directory of the mount not made";
            return;
        }
        mounted_ = ::mount("tmpfs", at_.constData(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
        if (!mounted_)
            why_ = std::string("no small file system can be mounted here: ") + std::strerror(errno);
    }
    ~small_disk()
    {
        if (mounted_)
            ::umount(at_.constData());
    }
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    QByteArray at_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace qaltin::testing
