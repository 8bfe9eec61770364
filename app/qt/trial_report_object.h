#pragma once
// The review's trial report (QML type TrialReport): writes the PDF report of a BalanceMeasures
// span (its recording, its zoom window) into the data root's "export" folder as a new file named
// after the recording ("<recording>-report.pdf", then -2, -3, … when taken), on a worker thread so
// that the screen keeps running. subject, condition and calibration are printed when set; where
// they are empty, the recording's trial in the catalogue (`trials`) gives the subject and the
// condition, and the data file's side file the calibration it was made with ("not calibrated"
// without one), with the loads in kg then.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <string>

#include "qt/balance_measures_object.h"
#include "qt/trial_object.h"

namespace fsqt {

// A report written on a worker thread so that the screen keeps running, and what came of it as
// the screen shows it ("Report written to PATH", "Report failed: …").
class ReportWriting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool writing() const { return writing_; }
    QString path() const { return path_; }
    QString message() const { return message_; }
    // Whether the message says that no report was written.
    bool failed() const { return failed_; }
    // What a worker did: the error, or the file written.
    struct Written {
        std::string error;
        std::string path;
    };
    // Starts `write` on a worker; false when a report is still being written. `what` names it in the log.
    bool Start(std::function<Written()> write, const std::string& what);
    // Says why no report was started.
    void Refuse(const QString& message) { Set({}, message, true); }
    // Whether this build can write reports (it needs the report library, drawn with cairo).
    static bool Available();

signals:
    void changed();

private:
    void Set(const QString& path, const QString& message, bool failed);
    bool writing_ = false, failed_ = false;
    QString path_, message_;
};

class TrialReportObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TrialReport)
    Q_PROPERTY(fsqt::BalanceMeasuresObject* measures READ measures WRITE setMeasures NOTIFY measuresChanged)
    Q_PROPERTY(QString subject MEMBER subject_ NOTIFY detailsChanged)
    Q_PROPERTY(QString condition MEMBER condition_ NOTIFY detailsChanged)
    Q_PROPERTY(QString calibration MEMBER calibration_ NOTIFY detailsChanged)
    // The catalogue of trials: the recording's subject and condition where subject and condition
    // are not set.
    Q_PROPERTY(fsqt::TrialObject* trials MEMBER trials_ NOTIFY detailsChanged)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool writing READ writing NOTIFY resultChanged)
    Q_PROPERTY(QString path READ path NOTIFY resultChanged)
    Q_PROPERTY(QString message READ message NOTIFY resultChanged)

public:
    explicit TrialReportObject(QObject* parent = nullptr);

    BalanceMeasuresObject* measures() const { return measures_; }
    void setMeasures(BalanceMeasuresObject* m);
    // Whether this build can write reports (it needs the report library, drawn with cairo).
    static bool available() { return ReportWriting::Available(); }
    bool writing() const { return writing_.writing(); }
    QString path() const { return writing_.path(); }
    QString message() const { return writing_.message(); }

    // Starts writing the report; false when nothing was started (no recording, or a report still
    // being written).
    Q_INVOKABLE bool write();

signals:
    void measuresChanged();
    void detailsChanged();
    void resultChanged();

private:
    QPointer<BalanceMeasuresObject> measures_;
    QString subject_, condition_, calibration_;
    QPointer<TrialObject> trials_;
    ReportWriting writing_;
};

}  // namespace fsqt
