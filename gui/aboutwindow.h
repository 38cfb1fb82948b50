#pragma once

#include "gui/usermanual.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarvelon {

class EmbossedLogo;
class LinkLabel;
class LinkOpener;

// The about window: program, version, the maker's notice and a link to the
// user manual installed with the program. Closed with its button only.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `manualPath`: the manual's file; empty when it could not be found.
    AboutWindow(LinkOpener& linkOpener, QWidget* parent = nullptr, const QString& manualPath = userManualPath());

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void Label7Click();

private:
    void setUpControls();
    void setUpLayout();

    QLabel* const Image1;
    EmbossedLogo* const Logo;
    QLabel* const Title;
    QLabel* const Subtitle;
    QLabel* const Notice;
    QPlainTextEdit* const Note;
    LinkLabel* const Label7;
    QPushButton* const Ok;
    LinkOpener& linkOpener_;
    const QString manualPath_;
};

} // namespace tarvelon
