/*
 * Runs the journeys' tamper checks from both sides, the parent that starts the children and the
 * child that damages its own files. `tamper_runs` passes a step and a kind to each child in an
 * environment variable. There `journey::wrote` reads them back through `tamper_step` and
 * `tamper_kind`, damages the matching step's files and prints a marker. The parent looks for that
 * marker before it trusts the exit code, so the marker's wording must stay the same in both
 * places.
 */
#include "journey_support.h"

#include "common/test_support.h"
#include "geodesy/forms/geodesy_forms.h"
#include "ident/forms/ident_forms.h"
#include "maps/forms/maps_forms.h"
#include "oldreg/forms/oldreg_forms.h"
#include "postal/forms/postal_forms.h"
#include "siblings/forms/siblings_forms.h"
#include "station/forms/station_forms.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qaltin::journeys {

namespace {

// Read anew on each call and empty when the variable is not set, which makes both the step and the
// kind empty.
QString tamper_setting()
{
    return qEnvironmentVariable("QALTIN_JOURNEY_TAMPER");
}

}  // namespace

void register_all_forms()
{
    // A function-local static is initialised once, so several tests in one process can call this
    // without registering the forms again.
    static const bool done = [] {
        geodesy::register_forms();
        maps::register_forms();
        station::register_forms();
        postal::register_forms();
        ident::register_forms();
        oldreg::register_forms();
        siblings::register_forms();
        return true;
    }();
    (void)done;
}

QString tamper_step()
{
    // Splits at the first colon, so a step name must not hold one: "a:b:remove" would give step
    // "a" and kind "b:remove".
    return tamper_setting().section(u':', 0, 0);
}

QString tamper_kind()
{
    return tamper_setting().section(u':', 1);
}

void change_a_digit(const QString& path)
{
    // Works on bytes and keeps the file's length: 3 becomes 4 and 9 becomes 1. An empty file skips
    // both loops and ends in the failure below.
    QByteArray bytes = testing::read_file(path);
    for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c >= '0' && c <= '9') {
            bytes[i] = c == '9' ? '1' : char(c + 1);
            ASSERT_TRUE(testing::write_file(path, bytes)) << path.toStdString();
            return;
        }
    }
    // Reached only when the second half has no digit, and searches back from the middle: with 10
    // bytes the first loop reads 5 to 9, this one 4 down to 0.
    for (qsizetype i = bytes.size() / 2 - 1; i >= 0; --i) {
        const char c = bytes.at(i);
        if (c >= '0' && c <= '9') {
            bytes[i] = c == '9' ? '1' : char(c + 1);
            ASSERT_TRUE(testing::write_file(path, bytes)) << path.toStdString();
            return;
        }
    }
    FAIL() << "no digit to change in " << path.toStdString();
}

// The old directory is saved before the change, and a relative `path` is resolved against it.
// Objects that overlap must end in reverse order for the first directory to come back.
start_directory::start_directory(const QString& path) : previous_(QDir::currentPath())
{
    QDir().mkpath(path);
    EXPECT_TRUE(QDir::setCurrent(path)) << path.toStdString();
}

start_directory::~start_directory()
{
    QDir::setCurrent(previous_);
}

void journey::wrote(const QString& step, const QStringList& paths, const alteration& alter)
{
    // QFileInfo gives size 0 for a missing file too, so one test covers both missing and empty.
    // The check comes before the tampering, which may remove the file.
    for (const QString& p : paths)
        EXPECT_GT(QFileInfo(p).size(), 0) << "step " << step.toStdString() << " wrote no " << p.toStdString();
    steps_ << step;
    files_.push_back(paths);
    // The child's output says how far it came, so that a child that failed before the step
    // does not count as one that noticed the change.
    std::printf("journey step done: %s\n", qPrintable(step));
    // Output to a pipe is buffered, so without the flush a child that crashes or is killed later
    // could lose this line.
    std::fflush(stdout);
    // In an ordinary run the tamper step is empty, so step names must not be.
    if (tamper_step() != step)
        return;
    for (const QString& p : paths) {
        if (tamper_kind() == u"remove")
            EXPECT_TRUE(QFile::remove(p)) << p.toStdString();
        else
            alter(p);
    }
    // `judge` in `tamper_runs` searches for exactly this text, kind before step.
    std::printf("journey tampered: %s %s\n", qPrintable(tamper_kind()), qPrintable(step));
    std::fflush(stdout);
}

QStringList journey::files() const
{
    // Keeps the order of the steps, and a path that two steps wrote appears twice.
    QStringList all;
    for (const QStringList& f : files_)
        all << f;
    return all;
}

QStringList tamper_runs(const QString& test, const QStringList& steps)
{
    // The children run a few at a time: each is a whole journey, and the sanitizer build
    // runs them several times slower. Each child has its own settings and directories.
    struct run {
        QString step;
        QString kind;
        // Null while the run waits. The pointer lets a run move between the vectors, which a
        // QProcess itself cannot do.
        std::unique_ptr<QProcess> child;
    };
    std::vector<run> waiting;
    for (const QString& step : steps)
        for (const QString& kind : {QStringLiteral("remove"), QStringLiteral("alter")})
            waiting.push_back({step, kind, nullptr});
    // Half the threads, held between 1 and 4: 1 thread gives 0 and so 1 child, 6 give 3, 16 give 8
    // and so 4.
    const int at_once = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
    QStringList passed;
    std::vector<run> running;
    // One clock for the whole call, not one per child: a child started after the limit gets a
    // single short wait before it is killed.
    QElapsedTimer clock;
    clock.start();
    // A child without the marker is reported even if it failed, since it failed too early to prove
    // anything. With the marker, only a normal exit with code 0 is reported; a crash counts as a
    // failed journey.
    auto judge = [&passed](run& r) {
        const QString name = r.step + u':' + r.kind;
        const QByteArray out = r.child->readAll();
        const QByteArray mark = "journey tampered: " + r.kind.toUtf8() + ' ' + r.step.toUtf8();
        if (!out.contains(mark))
            passed << name + QStringLiteral(": the child never came to the step\n") + QString::fromLocal8Bit(out.right(4000));
        else if (r.child->exitStatus() == QProcess::NormalExit && r.child->exitCode() == 0)
            passed << name + QStringLiteral(": the journey passed with the file changed");
    };
    std::size_t next = 0;
    while (next < waiting.size() || !running.empty()) {
        while (next < waiting.size() && int(running.size()) < at_once) {
            run r = std::move(waiting[next++]);
            r.child = std::make_unique<QProcess>();
            // Both streams arrive together, so the tail quoted by `judge` also holds what the
            // child wrote to stderr.
            r.child->setProcessChannelMode(QProcess::MergedChannels);
            testing::start_self(*r.child, test, {QStringLiteral("QALTIN_JOURNEY_TAMPER=") + r.step + u':' + r.kind});
            running.push_back(std::move(r));
        }
        for (auto it = running.begin(); it != running.end();) {
            // The wait of up to 50 ms is also the loop's pause, which keeps it from spinning while
            // the children work.
            if (it->child->waitForFinished(50)) {
                judge(*it);
                // `erase` returns the next run, so the iterator is advanced by hand only when the
                // child stays.
                it = running.erase(it);
            } else if (clock.elapsed() > 280000) {
                it->child->kill();
                // The kill is only a request, so the process is waited for before `erase` destroys
                // its QProcess.
                it->child->waitForFinished();
                passed << it->step + u':' + it->kind + QStringLiteral(": the child did not end in time");
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
    return passed;
}

}  // namespace qaltin::journeys
