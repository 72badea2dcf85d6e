#include "filedropfilter.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The one local text file that `mime` carries, or an empty string.
QString droppedTextFile(const QMimeData* mime) {
    const QList<QUrl> urls = mime != nullptr ? mime->urls() : QList<QUrl>();
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        return QString();
    }
    const QString path = urls.first().toLocalFile();
    // The same files the open dialog lists under "*.txt", which ignores case.
    if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) || !QFileInfo(path).isFile()) {
        return QString();
    }
    return path;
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
            const QString path = take(static_cast<QDropEvent*>(event));
            if (!path.isEmpty()) {
                emit fileDropped(path);
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

QString FileDropFilter::take(QDropEvent* event) const {
    const QString path = opener->isEnabled() ? droppedTextFile(event->mimeData()) : QString();
    // Only the path is read: a copy (or a link), never a move, which would
    // let the source delete its file once the drop is done.
    const Qt::DropActions offered = event->possibleActions();
    const Qt::DropAction action = offered & Qt::CopyAction   ? Qt::CopyAction
                                  : offered & Qt::LinkAction ? Qt::LinkAction
                                                             : Qt::IgnoreAction;
    if (path.isEmpty() || action == Qt::IgnoreAction) {
        event->ignore();
        return QString();
    }
    event->setDropAction(action);
    event->accept();
    return path;
}
