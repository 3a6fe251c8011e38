#pragma once
// The progress window: the file being copied, while the installation runs.

#include <QWidget>

class QLabel;

class ProgressForm : public QWidget {
    Q_OBJECT
public:
    // owner is the welcome window; the progress window stays its own
    // top-level window in front of it.
    explicit ProgressForm(QWidget *owner);

    void PlaceOnScreen(const QSize &screen);
    // Shows a status text at once: the run handles no events between files.
    void SetStatus(const QString &text);
    QString Status() const;

private:
    QLabel *statusField;
};
