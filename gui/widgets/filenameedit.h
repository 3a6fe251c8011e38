#pragma once
// A file-name box: a line edit with a browse button that opens a file
// dialog with the box's filter. textChanged reports every change of the
// name, typed or chosen.

#include <QWidget>

class QLineEdit;
class QToolButton;

class TFilenameEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFilenameEdit(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    // Qt filter string, e.g. "Bilder (*.png *.gif)".
    void setFilter(const QString &filter) { filter_ = filter; }
    QString filter() const { return filter_; }
    QLineEdit *Edit() const { return edit; }
    QToolButton *BrowseButton() const { return browse; }

signals:
    void textChanged(const QString &text);

private:
    void Browse();
    QLineEdit *edit;
    QToolButton *browse;
    QString filter_;
};

// The image library's open filter ("Name|*.a;*.b|…", as Windows dialogs take
// it) as a Qt file dialog filter ("Name (*.a *.b);;…").
QString QtFileFilter(const QString &windowsFilter);
