#pragma once
// The readers of outside files as fuzz targets: each takes the bytes of one input, lays them
// out as the files its reader opens, reads everything the reader offers and tells what it
// made of them. The fuzzers and the corpus replay test run the same targets, so every input
// the fuzzers ever found stays guarded in the ordinary build.
//
// An input that stands for several files (a table and its memo, a container and its member
// tables, a tile index and its tiles) holds them one after the other, separated by
// file_separator.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

namespace qaltin::fuzz {

inline constexpr char file_separator[] = "\n--qaltin-next-file--\n";

struct verdict {
    bool accepted = false;  // the reader read everything without a fault
    QStringList refusals;   // the text of every fault the reader reported, one a fault
    // A fault reported without a text: a reader must always say what is wrong.
    bool silent_refusal = false;
};

struct target {
    const char* name;
    verdict (*run)(QByteArrayView input);
};

std::span<const target> targets();
const target* find_target(const QString& name);

// The files an input stands for, in order.
QList<QByteArray> split_files(QByteArrayView input);
QByteArray join_files(const QList<QByteArray>& files);

// Once per process before the first run: message and status handlers that answer every
// question with yes, and a scratch directory for the files of a run.
void prepare();

}  // namespace qaltin::fuzz
