/*
 * Stops a run at a named step by creating a marker file and polling until it is gone.
 */
#include "common/testpause.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace harvelo {

void pauseForTest(const char* step) {
    const QByteArray setting = qgetenv("HARVELO_TEST_PAUSE");
    // The colon keeps a step from matching a longer name that starts with it.
    const QByteArray prefix = QByteArray(step) + ':';
    if (!setting.startsWith(prefix))
        return;
    const QString marker = QFile::decodeName(setting.mid(prefix.size()));
    QFile file(marker);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.close();
    QElapsedTimer waited;
    waited.start();
    while (QFile::exists(marker) && waited.elapsed() < 60000)
        QThread::msleep(5);
}

}  // namespace harvelo
