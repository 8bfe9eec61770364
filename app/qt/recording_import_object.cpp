/*
 * Imports one recording file into the data root without holding up the screen. importPath() starts
 * a worker that reads the file, has it parsed and saves it; the handler on the object's thread
 * turns the returned Outcome into the message, the failure flag and the signals. busy_ lets one
 * import run at a time.
 */
#include "qt/recording_import_object.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtQml/qqmlengine.h>
#include <fstream>
#include <sstream>

#include "core/log.h"
#include "core/wall_clock.h"
#include "exchange/recording_import.h"
#include "platform/folders.h"
#include "qt/station.h"
#include "storage/storage_layout.h"

namespace fsqt {

namespace {

struct Outcome {
    bool ok = false;
    std::string message, name;
};

}  // namespace

void RecordingImportObject::classBegin() {
    if (Station* s = Station::Of(qmlEngine(this))) geometry_ = s->installation().settings().Plates();
}

bool RecordingImportObject::importFile(const QUrl& file) {
    // A plain path without a scheme is not a local file to QUrl, so its text is taken as the path.
    return importPath(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

// True means only that the import has started; whether it worked is told by stateChanged and
// `imported`.
bool RecordingImportObject::importPath(const QString& path) {
    if (busy_) return false;
    busy_ = true;
    failed_ = false;
    const std::filesystem::path source = footstation::PathFromUtf8(path.toStdString());
    message_ = QStringLiteral("Importing %1 …").arg(QString::fromStdString(footstation::PathToUtf8(source.filename())));
    emit stateChanged();
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
        const Outcome o = watcher->result();
        watcher->deleteLater();
        busy_ = false;
        failed_ = !o.ok;
        message_ = QString::fromStdString(o.message);
        // A failed import leaves the name of the last successful one in place.
        if (o.ok) recording_ = QString::fromStdString(o.name);
        // Sent before `imported`, so a handler of that signal finds the properties already
        // updated.
        emit stateChanged();
        if (o.ok) emit imported(recording_);
    });
    // The worker gets copies and not `this`, so it may outlive the object.
    watcher->setFuture(QtConcurrent::run([source, geometry = geometry_, root = footstation::StorageLayout::DataRoot()] {
        Outcome o;
        const std::string file = footstation::PathToUtf8(source.filename());
        // Binary mode hands the bytes to the parser without newline translation.
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            o.message = "Cannot read " + footstation::PathToUtf8(source);
            return o;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Taken once, so that reading and saving work with the same time.
        const footstation::LocalDateTime now = footstation::SystemWallClock().Now();
        const footstation::ImportedRecording r = footstation::ReadForImport(bytes.str(), geometry, now);
        if (!r.ok()) {
            o.message = "Not imported: " + file + ": " + r.error;
            footstation::Log::Error("import of " + footstation::PathToUtf8(source) + " refused: " + r.error);
            return o;
        }
        const footstation::ImportSave save = footstation::SaveImport(r, root, now);
        if (!save.ok()) {
            o.message = "Not imported: " + save.error;
            footstation::Log::Error("import of " + footstation::PathToUtf8(source) + " failed: " + save.error);
            return o;
        }
        o.ok = true;
        o.name = save.baseName;
        o.message = "Imported " + file + ": " + r.source + ", " + std::to_string(r.samples.zuoList.size()) + " samples";
        footstation::Log::Info("imported " + footstation::PathToUtf8(source) + " as " + footstation::PathToUtf8(save.dataFile));
        return o;
    }));
    return true;
}

}  // namespace fsqt
