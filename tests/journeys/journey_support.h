#pragma once
// What every journey shares. A journey is one user's way through several windows and runs of
// the program, each step leaving files that a later step reads back and that an independent
// tool checks at the end. A journey must notice when a step's file is removed or changed by
// hand between the steps: started with QALTIN_JOURNEY_TAMPER=<step>:remove (or :alter), the
// journey removes (or changes) the files that step wrote right after the step, goes on, and
// must fail. `tamper_runs` starts the journey once per step that way, as a child of the test
// program, and expects each child to fail.

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace qaltin::journeys {

// Changes one file as a hand would, keeping it readable where that is possible: by default
// one digit of the file's second half becomes another (the value a check must notice). A step
// whose files a generic change cannot reach (a compressed PDF stream) passes its own.
using alteration = std::function<void(const QString& path)>;
void change_a_digit(const QString& path);

// The current directory, set for the life of the object and set back after it: the
// program's start directory is the current directory.
class start_directory {
public:
    explicit start_directory(const QString& path);
    ~start_directory();
    start_directory(const start_directory&) = delete;
    start_directory& operator=(const start_directory&) = delete;

private:
    QString previous_;
};

class journey {
public:
    // The files of every step after `wrote` are in `files()`, in order.
    journey() = default;

    // Records that `step` wrote `paths` (each must exist and be non-empty, or the test fails
    // here), then tampers with them when this run was started to.
    void wrote(const QString& step, const QStringList& paths, const alteration& alter = change_a_digit);

    const QStringList& steps() const { return steps_; }
    QStringList files() const;

private:
    QStringList steps_;
    std::vector<QStringList> files_;
};

// Every area's forms registered with the menu, as the program does at its start (once).
void register_all_forms();

// The tamper run's step and kind ("remove" or "alter"), empty in an ordinary run.
QString tamper_step();
QString tamper_kind();

// Starts `test` (a full GoogleTest name) of this test program once with every step of
// `steps` removed and once with it altered; each child must fail, and its output must show
// that it ran as far as the step. Answers a failure message per child that passed, empty
// when all failed.
QStringList tamper_runs(const QString& test, const QStringList& steps);

}  // namespace qaltin::journeys
