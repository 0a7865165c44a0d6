#pragma once
// A directory tree laid down once and put back before every input of a fuzz target (see the
// class's comment). Header-only: the fuzz targets and their tests include it.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qaltin::fuzz {

// A directory tree as it was once laid down, kept in memory and put back before every input:
// what an input added goes, what it changed or removed is written again. Laying the tree down
// anew for every input (an empty registry set made table by table, its templates written
// first) would cost far more than reading most inputs; putting it back keeps each input's run
// apart from the one before, so that a finding replays alone.
//
// A file put back gets a modification time no program sets (laid_time) and its inode is
// noted: a file that still has both and its length is the one put back, since every write,
// truncation, rename or new file gives another time or inode (the readers map their files
// read-only, the one way of changing a file that keeps its time). Only the other files are
// read or written, so a run that changed one table costs one file, not the whole tree.
class pristine_tree {
public:
    // What the tree must always allow (its files read, written, walked): the fuzzer stops.
    static void check(bool holds, const char* what, const QString& detail = QString())
    {
        if (holds)
            return;
        std::fprintf(stderr, "fuzz target: %s %s\n", what, qPrintable(detail));
        std::abort();
    }
    // The same for a name the tree keeps as bytes, made into a text only for the report.
    static void check(bool holds, const char* what, const std::string& detail)
    {
        if (!holds)
            check(false, what, QString::fromStdString(detail));
    }

    explicit pristine_tree(QString root)
        : root_(std::move(root)), top_(QFile::encodeName(root_).toStdString())
    {
        const QDir top(root_);
        QDirIterator it(root_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            const QString rel = top.relativeFilePath(f.filePath());
            if (f.isDir()) {
                dirs_.push_back(QFile::encodeName(rel).toStdString());
                continue;
            }
            QFile in(f.filePath());
            check(in.open(QIODevice::ReadOnly), "a file of the laid-down tree not read:", rel);
            files_.push_back({QFile::encodeName(rel).toStdString(), in.readAll()});
        }
        // Parents before their children, so that a missing directory is made before what it holds.
        std::sort(dirs_.begin(), dirs_.end());
        for (std::size_t i = 0; i < files_.size(); ++i)
            file_at_.emplace(files_[i].rel, i);
        for (file& f : files_)
            write_back(f);
    }

    const QString& root() const { return root_; }
    QString path(const QString& rel) const { return QDir(root_).filePath(rel); }

    void restore() const
    {
        for (file& f : files_)
            f.intact = false;
        walk(top_, std::string());
        for (const std::string& d : dirs_) {
            const std::string p = top_ + '/' + d;
            check(::mkdir(p.c_str(), 0777) == 0 || errno == EEXIST, "a directory of the laid-down tree not made again:",
                    d);
        }
        for (file& f : files_)
            if (!f.intact)
                write_back(f);
    }

private:
    struct file {
        std::string rel;
        QByteArray bytes;
        ino_t inode = 0;
        bool intact = false;
    };

    static constexpr timespec laid_time{981173106, 123456789};  // 2001-02-03 04:05:06.123456789 UTC

    static bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    // Removes what the tree never held under `dir` and notes the files that are as put back.
    void walk(const std::string& dir, const std::string& rel_dir) const
    {
        DIR* d = ::opendir(dir.c_str());
        check(d != nullptr, "the laid-down tree not walked:", dir);
        std::vector<std::pair<std::string, bool>> extra;  // name, a directory
        std::vector<std::string> subdirs;
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            const std::string rel = rel_dir.empty() ? std::string(e->d_name) : rel_dir + '/' + e->d_name;
            struct stat st {};
            check(::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0, "an entry of the laid-down tree not read:", rel);
            if (S_ISDIR(st.st_mode)) {
                if (std::binary_search(dirs_.begin(), dirs_.end(), rel))
                    subdirs.push_back(rel);
                else
                    extra.emplace_back(e->d_name, true);
                continue;
            }
            const auto known = file_at_.find(rel);
            if (known == file_at_.end()) {
                extra.emplace_back(e->d_name, false);
                continue;
            }
            file& f = files_[known->second];
            f.intact = S_ISREG(st.st_mode) && st.st_ino == f.inode && st.st_size == f.bytes.size() && same_time(st.st_mtim, laid_time);
        }
        ::closedir(d);
        for (const auto& [name, is_dir] : extra) {
            const std::string p = dir + '/' + name;
            std::error_code gone;
            if (is_dir)
                std::filesystem::remove_all(p, gone);
            else if (::unlink(p.c_str()) != 0)
                gone = std::error_code(errno, std::generic_category());
            check(!gone, "what an input left not removed:", p);
        }
        for (const std::string& sub : subdirs)
            walk(top_ + '/' + sub, sub);
    }

    void write_back(file& f) const
    {
        const std::string p = top_ + '/' + f.rel;
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && (errno == EISDIR || errno == ELOOP)) {
            // A directory or a link where the file stood: it goes, the file comes back.
            std::error_code gone;
            std::filesystem::remove_all(p, gone);
            fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        }
        check(fd >= 0, "a file of the laid-down tree not written again:", f.rel);
        qsizetype done = 0;
        while (done < f.bytes.size()) {
            const ssize_t n = ::write(fd, f.bytes.constData() + done, size_t(f.bytes.size() - done));
            check(n > 0 || (n < 0 && errno == EINTR), "a file of the laid-down tree not written again:", f.rel);
            if (n > 0)
                done += n;
        }
        const timespec times[2] = {laid_time, laid_time};
        struct stat st {};
        check(::futimens(fd, times) == 0 && ::fstat(fd, &st) == 0 && ::close(fd) == 0,
                "a file of the laid-down tree not stamped:", f.rel);
        f.inode = st.st_ino;
        f.intact = true;
    }

    QString root_;
    std::string top_;
    std::vector<std::string> dirs_;  // relative, sorted
    mutable std::vector<file> files_;
    std::unordered_map<std::string, std::size_t> file_at_;
};

}  // namespace qaltin::fuzz
