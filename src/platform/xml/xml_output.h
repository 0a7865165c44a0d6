#pragma once
// Where an XML file's bytes go. The file is written under a temporary name beside the
// target (NAME.part) and takes its own name only when it is finished and on the disk (the
// file flushed before the rename, its directory after), so a file cut short by a failed write
// never stands under the name of a complete one. A run that fails discards its NAME.part; an
// object merely let go keeps it with what was written. The bytes go to the disk in blocks: a
// block that fails fails the write that sent it, a full disk said as such.
// NAME.part is always made new and for this object alone: a leftover of a killed run, or a
// link someone put there, is removed (the link itself, never what it points to) and the file
// created exclusively without following a link, so nothing outside it is ever written.

#include "platform/result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qaltin::platform::xml {

inline const QString msg_xml_not_created = QStringLiteral("Az xml file nem hozható létre:");
inline const QString msg_xml_not_finished = QStringLiteral("Az xml file nem zárható le:");
inline const QString msg_xml_not_written = QStringLiteral("Az xml file nem írható tovább:");
inline const QString msg_xml_not_synced = QStringLiteral("Az xml file elkészült, de a helye nem írható ki a lemezre:");
inline const QString msg_disk_full = QStringLiteral("A lemez megtelt.");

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

    // Starts NAME.part anew (an earlier one, or a link of that name, goes); the message names
    // the file and the reason.
    outcome open(const QString& path);
    // After a failed write every later write fails too.
    bool write(const QByteArray& bytes) override;
    // Flushes NAME.part to the disk, closes it and gives it the target's name (replacing an
    // older file), then flushes the directory; refused after a failed write, and then the
    // target is left as it was. A directory that cannot be flushed fails it after the file
    // took its name (committed() tells).
    outcome commit();
    bool committed() const { return committed_; }
    // Closes and removes NAME.part of a file not committed; the target is left as it was.
    // True when there was such a NAME.part.
    bool discard();
    QString path() const { return path_; }
    QString part_path() const { return part_; }
    // Why a write failed (the file and the reason); empty while none did.
    const QString& error() const { return error_; }

private:
    QString path_;
    QString part_;
    QFile file_;
    QByteArray pending_;  // written, not yet on the disk
    QString error_;
    bool failed_ = false;
    bool opened_ = false;  // NAME.part was made by this object
    bool committed_ = false;
    bool spill();
};

}  // namespace qaltin::platform::xml
