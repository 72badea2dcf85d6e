#include "app/filedropfilter.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace harvelo {

namespace {

// The local text files that `mime` carries, or none when it carries anything else.
QStringList droppedTextFiles(const QMimeData* mime) {
    const QList<QUrl> urls = mime != nullptr ? mime->urls() : QList<QUrl>();
    QStringList paths;
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        // The same files the open dialog lists under "*.txt", which ignores case.
        if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
            !QFileInfo(path).isFile()) {
            return QStringList();
        }
        paths << path;
    }
    return paths;
}

}  // namespace

FileDropFilter::FileDropFilter(QWidget* target, const QWidget* openButton)
    : QObject(target), opener(openButton) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            take(static_cast<QDropEvent*>(event));
            return true;
        case QEvent::Drop: {
            const QStringList paths = take(static_cast<QDropEvent*>(event));
            if (!paths.isEmpty()) {
                emit filesDropped(paths);
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

QStringList FileDropFilter::take(QDropEvent* event) const {
    const QStringList paths =
        opener->isEnabled() ? droppedTextFiles(event->mimeData()) : QStringList();
    // Only the path is read: a copy (or a link), never a move, which would
    // let the source delete its file once the drop is done.
    const Qt::DropActions offered = event->possibleActions();
    const Qt::DropAction action = offered & Qt::CopyAction   ? Qt::CopyAction
                                  : offered & Qt::LinkAction ? Qt::LinkAction
                                                             : Qt::IgnoreAction;
    if (paths.isEmpty() || action == Qt::IgnoreAction) {
        event->ignore();
        return QStringList();
    }
    event->setDropAction(action);
    event->accept();
    return paths;
}

}  // namespace harvelo
