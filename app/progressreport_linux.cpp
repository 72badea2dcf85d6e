#include "app/progressreport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <QWidget>

namespace harvelo {

// The launcher entry API (Unity's, which KDE's task manager, Plank and
// GNOME's Dash to Dock read): a signal on the session bus naming the desktop
// entry, with the progress and whether to show it.
namespace {

void sendUpdate(double done, bool visible) {
    QDBusMessage update = QDBusMessage::createSignal(
        QStringLiteral("/com/harvelo/launcher"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), done},
                                 {QStringLiteral("progress-visible"), visible}};
    update << QStringLiteral("application://harvelo.desktop") << properties;
    QDBusConnection::sessionBus().send(update);
}

}  // namespace

ProgressReport::ProgressReport(QWidget* window) : QObject(window), window_(window) {}

ProgressReport::~ProgressReport() {
    hide();
}

void ProgressReport::show(double done) {
    shown_ = true;
    sendUpdate(qBound(0.0, done, 1.0), true);
}

void ProgressReport::hide() {
    if (!shown_)
        return;
    shown_ = false;
    sendUpdate(0, false);
}

}  // namespace harvelo
