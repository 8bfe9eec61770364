#pragma once
// Comparing recordings (QML type RecordingComparison): the measures of two or more recordings of
// the data folder side by side, each over its whole length, for the left foot, the right foot or
// both feet, with each recording's ratio to the first (absent where the first's measure is 0 or
// absent). With two recordings of which one is eyes open and the other eyes closed (their
// `conditions`, as the catalogue of trials records them) the ratio is closed over open and
// headed "Romberg quotient (closed / open)".
//
// With the catalogue of trials (`trials`), a recording's condition and vision come from its trial
// where `conditions` has none, and once a chosen recording is of a trial with a subject,
// `available` offers only that subject's recordings (`subject`) beside those chosen.
//
// `available` lists the data folder's recordings (the bare names of their videos), newest first;
// `chosen` the ones compared, in order; each is read on a worker thread (`loading` meanwhile)
// and kept until the list is refreshed. `rows` holds one entry per measure:
//   {key: "meanVelocityCmPerS", label: "mean velocity", unit: "cm/s", values: ["1.214", …],
//    ratios: ["", "2.305", …]}
// values as footctl metrics prints them (three decimals, "–" when absent); ratios[0] is empty.
//
// ComparisonPlot draws the chosen recordings' stabilograms (the chosen foot) over each other on
// one scale, each in its colour.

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
#include "review/balance_measures.h"

namespace fsqt {

class RecordingComparisonObject : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordingComparison)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList available READ available NOTIFY availableChanged)
    Q_PROPERTY(QStringList chosen READ chosen WRITE setChosen NOTIFY comparisonChanged)
    Q_PROPERTY(QVariantMap conditions READ conditions WRITE setConditions NOTIFY comparisonChanged)
    Q_PROPERTY(fsqt::TrialObject* trials READ trials WRITE setTrials NOTIFY availableChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY availableChanged)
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
    QStringList chosen() const { return chosen_; }
    void setChosen(const QStringList& names);
    QVariantMap conditions() const { return conditions_; }
    void setConditions(const QVariantMap& conditions);
    TrialObject* trials() const { return trials_; }
    void setTrials(TrialObject* trials);
    QString subject() const { return subject_; }
    int foot() const { return foot_; }
    void setFoot(int foot);
    QVariantList rows() const { return rows_; }
    QString ratioHeading() const { return ratioHeading_; }
    QString status() const { return status_; }
    bool loading() const { return !pending_.isEmpty(); }

    // Lists the data folder again.
    Q_INVOKABLE void refresh();
    // Adds a recording to the chosen ones, or takes it out.
    Q_INVOKABLE void toggle(const QString& name);

    // For the plot: each chosen recording that could be read, prepared, and its measures.
    struct Compared {
        QString name;
        std::shared_ptr<const footstation::RecordingMeasures> prepared;
        footstation::BalanceMeasures measures;
    };
    const std::vector<Compared>& compared() const { return compared_; }

signals:
    void availableChanged();
    void comparisonChanged();

private:
    void Load();     // starts reading the chosen recordings not read yet, each on a worker thread
    void Gather();   // the chosen recordings read so far, in order, and the errors
    void Compare();  // the rows, for the foot
    void Offer();    // `available`: the data folder's recordings, only the subject's once one is chosen
    // What the recording's trial says of it: its subject, condition text and vision ("" when none).
    struct TrialDetails {
        QString subject;
        std::optional<std::string> condition;
        std::string vision;
    };
    TrialDetails Details(const QString& name) const;

    footstation::PlateGeometry geometry_;
    QStringList all_, available_, chosen_;
    QPointer<TrialObject> trials_;
    QString subject_;
    QVariantMap conditions_;
    int foot_ = 2;
    std::vector<Compared> compared_;
    QHash<QString, Compared> read_;     // every recording read, by name
    QHash<QString, QString> errors_;    // why a recording could not be read
    QSet<QString> pending_;             // being read
    QVariantList rows_;
    QString ratioHeading_, status_;
};

class ComparisonPlotItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ComparisonPlot)
    Q_PROPERTY(fsqt::RecordingComparisonObject* comparison READ comparison WRITE setComparison NOTIFY comparisonChanged)
    Q_PROPERTY(QVariantList colors MEMBER colors_ NOTIFY colorsChanged)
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
    QVariantList colors_;
    QColor axisColor_{QStringLiteral("#263647")};
    int drawnPaths_ = 0;
};

}  // namespace fsqt
