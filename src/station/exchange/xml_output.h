#pragma once
// Where an exchange file's bytes go. The file is written under a temporary name beside the
// target (NAME.part) and takes its own name only when it is finished, so a file cut short by
// a failed write never stands under the name of a complete one; what was written before the
// failure stays in NAME.part. The bytes go to the disk in blocks: a block that fails fails
// the write that sent it.

#include "platform/result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qaltin::station::exchange {

inline const QString msg_xml_not_created = QStringLiteral("Az xml file nem hozható létre:");
inline const QString msg_xml_not_finished = QStringLiteral("Az xml file nem zárható le:");

// The writer appends one section at a time; false when the bytes were not all taken.
class xml_sink {
public:
    virtual ~xml_sink() = default;
    virtual bool write(const QByteArray& bytes) = 0;
};

class xml_file final : public xml_sink {
public:
    xml_file() = default;
    ~xml_file() override;
    xml_file(const xml_file&) = delete;
    xml_file& operator=(const xml_file&) = delete;

    // Starts NAME.part (an earlier one goes); the message names the file and the reason.
    outcome open(const QString& path);
    // After a failed write every later write fails too.
    bool write(const QByteArray& bytes) override;
    // Closes NAME.part and gives it the target's name (replacing an older file); refused
    // after a failed write, and then the target is left as it was.
    outcome commit();
    QString path() const { return path_; }
    QString part_path() const { return file_.fileName(); }

private:
    QString path_;
    QFile file_;
    QByteArray pending_;  // written, not yet on the disk
    bool failed_ = false;
    bool spill();
};

}  // namespace qaltin::station::exchange
