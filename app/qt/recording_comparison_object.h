#pragma once
// Comparing recordings (QML type RecordingComparison): the screen of analysis/comparison.h. The
// operator picks recordings of the data folder; they are grouped by condition, each condition's
// mean ± SD of the compared measures stands in a column of its own (in the condition's colour),
// then the Romberg quotient (eyes closed over eyes open, by the trials' vision, whatever order
// they were picked in) or each condition's ratio to the first, for the left foot, the right foot
// or both feet.
//
// `entries` lists every recording of the data folder, newest first, with its subject, condition,
// date and length; it never changes under the pointer when one is picked: once a recording of a
// subject is picked, the other subjects' entries stay where they are, named in `notOffered`. `chosen`
// are those compared, in the order picked; each is read on a worker thread (`loading` meanwhile)
// and kept until the list is refreshed. With the catalogue of trials (`trials`) a recording's
// condition and vision come from its trial where `conditions` gives none.
//
// `groups` holds one entry per condition {label, count, color} and `chosenGroups` each chosen
// recording's condition (-1 while not read); `rows` one entry per compared measure:
//   {key: "meanVelocityCmPerS", label: "mean velocity", unit: "cm/s", values: ["1.214 ± 0.101", …],
//    ratios: ["", "2.305"]}
// values per condition (three decimals, "–" when absent), ratios per condition ("" for the one
// divided by). writeReport() writes the comparison's PDF (the first recording's page, then the
// comparison) into the export folder.
//
// ComparisonPlot draws the chosen recordings' stabilograms (the chosen foot) over each other on
// one scale, each in its condition's colour.

#include <QColor>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "qt/trial_object.h"
#include "qt/trial_report_object.h"
#include "analysis/comparison.h"

namespace fsqt {

class RecordingComparisonObject : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordingComparison)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList available READ available NOTIFY availableChanged)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY availableChanged)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY comparisonChanged)
    Q_PROPERTY(QVariantList chosenGroups READ chosenGroups NOTIFY comparisonChanged)
    Q_PROPERTY(QStringList colors MEMBER colors_ NOTIFY comparisonChanged)
    Q_PROPERTY(bool reportAvailable READ reportAvailable CONSTANT)
    Q_PROPERTY(bool writingReport READ writingReport NOTIFY reportChanged)
    Q_PROPERTY(QString reportPath READ reportPath NOTIFY reportChanged)
    Q_PROPERTY(QString reportMessage READ reportMessage NOTIFY reportChanged)
    Q_PROPERTY(bool reportFailed READ reportFailed NOTIFY reportChanged)
    Q_PROPERTY(bool romberg READ romberg NOTIFY comparisonChanged)
    Q_PROPERTY(QStringList chosen READ chosen WRITE setChosen NOTIFY comparisonChanged)
    Q_PROPERTY(QVariantMap conditions READ conditions WRITE setConditions NOTIFY comparisonChanged)
    Q_PROPERTY(fsqt::TrialObject* trials READ trials WRITE setTrials NOTIFY availableChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY offerChanged)
    Q_PROPERTY(QStringList notOffered READ notOffered NOTIFY offerChanged)
    Q_PROPERTY(int foot READ foot WRITE setFoot NOTIFY comparisonChanged)  // 0 left, 1 right, 2 both feet
    Q_PROPERTY(QVariantList rows READ rows NOTIFY comparisonChanged)
    Q_PROPERTY(QString ratioHeading READ ratioHeading NOTIFY comparisonChanged)
    Q_PROPERTY(QString status READ status NOTIFY comparisonChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY comparisonChanged)

public:
    explicit RecordingComparisonObject(QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override { refresh(); }

    QStringList available() const { return available_; }
    QVariantList entries() const { return entries_; }
    QVariantList groups() const { return groups_; }
    QVariantList chosenGroups() const { return chosenGroups_; }
    static bool reportAvailable() { return ReportWriting::Available(); }
    bool writingReport() const { return report_.writing(); }
    QString reportPath() const { return report_.path(); }
    QString reportMessage() const { return report_.message(); }
    bool reportFailed() const { return report_.failed(); }
    bool romberg() const { return comparison_.romberg; }
    const footstation::Comparison& comparison() const { return comparison_; }
    // The colour of condition `group`.
    QColor GroupColor(std::size_t group) const;
    QStringList chosen() const { return chosen_; }
    void setChosen(const QStringList& names);
    QVariantMap conditions() const { return conditions_; }
    void setConditions(const QVariantMap& conditions);
    TrialObject* trials() const { return trials_; }
    void setTrials(TrialObject* trials);
    QString subject() const { return subject_; }
    QStringList notOffered() const { return notOffered_; }
    int foot() const { return foot_; }
    void setFoot(int foot);
    QVariantList rows() const { return rows_; }
    QString ratioHeading() const { return ratioHeading_; }
    QString status() const { return status_; }
    bool loading() const { return !pending_.isEmpty(); }

    // Lists the data folder again.
    Q_INVOKABLE void refresh();
    // Adds a recording to the chosen ones, or takes it out (not one of another subject's).
    Q_INVOKABLE void toggle(const QString& name);
    // Writes the comparison's PDF on a worker thread; false when nothing was started.
    Q_INVOKABLE bool writeReport();

    // Each chosen recording that could be read, in the order chosen.
    const std::vector<footstation::AnalysedRecording>& compared() const { return comparison_.recordings; }

signals:
    void availableChanged();
    void offerChanged();
    void comparisonChanged();
    void reportChanged();

private:
    void Load();     // starts reading the chosen recordings not read yet, each on a worker thread
    void Gather();   // the chosen recordings read so far, in order, and the errors
    void Compare();  // the rows, for the foot
    void List();     // `entries`: the data folder's recordings with what their trials say
    void Offer();    // `notOffered`: the other subjects' once one subject's is chosen
    // The subject of a recording's trial ("" when none).
    QString SubjectOf(const QString& name) const;

    footstation::PlateGeometry geometry_;
    QStringList all_, available_, chosen_;
    QPointer<TrialObject> trials_;
    QString subject_;
    QStringList notOffered_;
    QVariantMap conditions_;
    int foot_ = 2;
    QHash<QString, footstation::Trial> trialOf_;  // the data folder's trials, by recording
    footstation::Comparison comparison_;
    QHash<QString, footstation::AnalysedRecording> read_;  // every recording read, by name
    QHash<QString, QString> errors_;    // why a recording could not be read
    QSet<QString> pending_;             // being read
    QVariantList rows_, entries_, groups_, chosenGroups_;
    QStringList colors_{QStringLiteral("#4CB8F5"), QStringLiteral("#F2A444"), QStringLiteral("#7BD88F"),
                        QStringLiteral("#C792EA"), QStringLiteral("#F07178"), QStringLiteral("#E6DB74")};
    QString ratioHeading_, status_;
    ReportWriting report_;
};

class ComparisonPlotItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ComparisonPlot)
    Q_PROPERTY(fsqt::RecordingComparisonObject* comparison READ comparison WRITE setComparison NOTIFY comparisonChanged)
    Q_PROPERTY(QColor axisColor MEMBER axisColor_ NOTIFY colorsChanged)
    Q_PROPERTY(int drawnPaths READ drawnPaths NOTIFY drawn)

public:
    explicit ComparisonPlotItem(QQuickItem* parent = nullptr);
    RecordingComparisonObject* comparison() const { return comparison_; }
    void setComparison(RecordingComparisonObject* c);
    int drawnPaths() const { return drawnPaths_; }
    void paint(QPainter* painter) override;

signals:
    void comparisonChanged();
    void colorsChanged();
    void drawn();

private:
    QPointer<RecordingComparisonObject> comparison_;
    QMetaObject::Connection connection_;
    QColor axisColor_{QStringLiteral("#263647")};
    int drawnPaths_ = 0;
};

}  // namespace fsqt
