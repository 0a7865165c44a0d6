#pragma once
// A temporary work directory for the tests of the exchange event log and of its window.

#include "station/exchange/exchange_files.h"

#include "common/test_support.h"
#include "platform/message.h"

#include <gtest/gtest.h>

namespace qaltin::station::exchange {

// A run's log as lines in memory.
class log_recorder final : public exchange_log_sink {
public:
    void write(const QString& line) override { text += line; }
    void count_warning() override {}
    void count_error() override {}
    QString text;
};

class EventLog : public ::testing::Test {
protected:
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    QString tmpdir() const { return dir.path() + u'/'; }
    QByteArray bytes() const { return qaltin::testing::read_file(event_log_path(tmpdir())); }
};

}  // namespace qaltin::station::exchange
