#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QDropEvent;
class QWidget;

namespace harvelo {

// Lets a widget take text files dropped on it, as if they had been picked
// with `openButton`: a drop is taken only while that button is enabled, and
// only when every file it carries is a local file ending in ".txt". Anything
// else is refused while it is dragged, so the cursor shows that it cannot be
// dropped there.
class FileDropFilter : public QObject {
    Q_OBJECT

public:
    // Installs itself on `target`, which it makes accept drops; `target` owns it.
    FileDropFilter(QWidget* target, const QWidget* openButton);

signals:
    // The dropped files, in the order the drop lists them.
    void filesDropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dropped files, with the event accepted; or none, with it refused.
    QStringList take(QDropEvent* event) const;

    const QWidget* opener;
};

}  // namespace harvelo
