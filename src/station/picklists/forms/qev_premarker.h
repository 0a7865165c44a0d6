#pragma once
// The pre-selection tick list window over `delpreselect`: a press on a row's tick toggles
// it, with Shift every row from the anchor to it. Ok hands back the ticked rows; Esc nothing.

#include "station/picklists/premarker.h"

#include <QDialog>

#include <memory>

class QTableView;

namespace qaltin::station::picklists {

class premarker_table;

class qev_premarker : public QDialog {
    Q_OBJECT
public:
    qev_premarker(const QString& tmpdir, QWidget* parent = nullptr);
    ~qev_premarker() override;

    bool loaded() const { return marker_ != nullptr; }
    premarker& marker() { return *marker_; }
    QTableView* grid() const { return gr_; }
    // The ticked rows after Ok, none otherwise.
    QList<QVariantMap> chosen() const { return chosen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<premarker> marker_;
    premarker_table* table_ = nullptr;
    QTableView* gr_ = nullptr;
    QList<QVariantMap> chosen_;
};

// Registers "qev_premarker" (arguments: the temporary directory); its answer is the list
// of the ticked rows (each field → value), empty after Esc.
void register_premarker();

}  // namespace qaltin::station::picklists
