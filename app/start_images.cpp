// Lays down the images of the start directories' files that the program carries: run by the
// build, with the directory to write them into.
//   qaltin_start_images DIR

#include "shell/startup_tables.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qaltin_start_images DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    if (const qaltin::outcome r = qaltin::shell::write_start_images(dir); !r) {
        std::fprintf(stderr, "%s\n", r.error().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
