#pragma once

#include <QObject>
#include <QString>

class QDropEvent;
class QWidget;

// Lets a widget take one text file dropped on it, as if it had been picked
// with `openButton`: a drop is taken only while that button is enabled, and
// only when it carries exactly one local file ending in ".txt". Anything else
// is refused while it is dragged, so the cursor shows that it cannot be
// dropped there.
class FileDropFilter : public QObject {
    Q_OBJECT

public:
    // Installs itself on `target`, which it makes accept drops; `target` owns it.
    FileDropFilter(QWidget* target, const QWidget* openButton);

signals:
    void fileDropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dropped file, with the event accepted; or empty, with it refused.
    QString take(QDropEvent* event) const;

    const QWidget* opener;
};
