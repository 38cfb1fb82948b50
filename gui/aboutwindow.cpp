/*
 * Builds the about dialog from fixed texts and opens the user manual when its link is clicked. The
 * constructor sets the font, then the controls, then the layout, and only then measures the
 * window, since each step uses the one before. The manual is opened through the LinkOpener passed
 * in, which is held by reference and must outlive the window.
 */
#include "gui/aboutwindow.h"

#include "base/uierror.h"
#include "gui/appicon.h"
#include "gui/embossedlogo.h"
#include "gui/errordisplay.h"
#include "gui/linklabel.h"
#include "gui/linkopener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelon {
namespace {

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

// CustomizeWindowHint with just the title hint asks for a title bar without a close button.
AboutWindow::AboutWindow(LinkOpener& linkOpener, QWidget* parent, const QString& manualPath)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Image1(new QLabel(this)),
      Logo(new EmbossedLogo(QStringLiteral("TRV"), this)),
      Title(new QLabel(QStringLiteral("Tarvelon 2.01"), this)),
      Subtitle(new QLabel(QStringLiteral("Расстановка участников по заездам"), this)),
      Notice(new QLabel(QStringLiteral("© Разработчики Tarvelon, 2003–2025"), this)),
      Note(new QPlainTextEdit(this)),
      Label7(new LinkLabel(this)),
      Ok(new QPushButton(QStringLiteral("Ok"), this)),
      linkOpener_(linkOpener),
      manualPath_(manualPath)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Сведения о программе"));
    QFont font = this->font();
    font.setPixelSize(11);
    // Set before setUpControls, which derives the bold and link fonts from font().
    setFont(font);
    setUpControls();
    setUpLayout();

    connect(Label7, &LinkLabel::clicked, this, &AboutWindow::Label7Click);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);

    // Fixed in size and place, as drawn; never smaller than its texts need.
    const QSize needed = sizeHint().expandedTo(QSize(306, 306));
    setFixedSize(needed);
    move(472, 210);
}

void AboutWindow::setUpControls()
{
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(applicationPixmap());
    Image1->setFixedSize(33, 33);
    Image1->setAlignment(Qt::AlignCenter);
    Logo->setObjectName(QStringLiteral("Logo"));

    Title->setObjectName(QStringLiteral("Title"));
    Title->setFont(boldFont(font()));
    Subtitle->setObjectName(QStringLiteral("Subtitle"));
    Subtitle->setFont(boldFont(font()));
    Notice->setObjectName(QStringLiteral("Notice"));

    Note->setObjectName(QStringLiteral("Note"));
    Note->setAccessibleName(QStringLiteral("Примечание"));
    Note->setFrameShape(QFrame::NoFrame);
    Note->setTabChangesFocus(true);
    QPalette notePalette = Note->palette();
    // Base is the colour a text box paints behind its text; taking the Button colour replaces the
    // usual input background.
    notePalette.setColor(QPalette::Base, notePalette.color(QPalette::Button));
    Note->setPalette(notePalette);
    Note->setPlainText(QStringLiteral(
        "Программа бесплатна и распространяется «как есть», без каких-либо гарантий. "
        "Копируйте и передавайте её свободно.\n"
        "Как пользоваться программой — в руководстве:"));
    // As drawn, or taller where the desktop's font is larger: room for one
    // line more than the note takes at the usual sizes, so it does not scroll.
    const int noteLines = 5;
    // Five lines, the document margin above and below, and 2 pixels more. With a line spacing of
    // 14 and a margin of 4 this is 70 + 8 + 2 = 80, which beats the minimum of 79; with a spacing
    // of 13 it is 75, and 79 is used.
    const int noteHeight = QFontMetrics(Note->font()).lineSpacing() * noteLines
                           + 2 * static_cast<int>(Note->document()->documentMargin()) + 2;
    Note->setFixedHeight(std::max(79, noteHeight));

    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setText(QStringLiteral("Руководство пользователя"));
    Label7->setToolTip(QStringLiteral("Показать..."));
    Label7->setAccessibleName(QStringLiteral("Руководство пользователя"));
    QFont linkFont = boldFont(font());
    linkFont.setPixelSize(24);
    Label7->setFont(linkFont);
    QPalette linkPalette = Label7->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    Label7->setPalette(linkPalette);
    Label7->setAlignment(Qt::AlignCenter);

    Ok->setObjectName(QStringLiteral("Ok"));
    // As the default button, Ok is also pressed by Enter when the focus is on a widget that does
    // not use the key itself.
    Ok->setDefault(true);
    Ok->setFixedWidth(75);
    Ok->setMinimumHeight(25);
}

// The two rows are created without a parent; addLayout hands them to the column, which belongs to
// the dialog and is deleted with it. Both rows start with the same 40 pixels, so the icon and the
// notice line up.
void AboutWindow::setUpLayout()
{
    auto* picture = new QHBoxLayout;
    picture->addSpacing(40);
    picture->addWidget(Image1, 0, Qt::AlignVCenter);
    picture->addSpacing(37);
    picture->addWidget(Logo);
    picture->addStretch(1);

    auto* notice = new QHBoxLayout;
    notice->addSpacing(40);
    notice->addWidget(Notice);
    notice->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 9);
    column->setSpacing(5);
    column->addLayout(picture);
    column->addWidget(Title);
    column->addWidget(Subtitle);
    column->addLayout(notice);
    column->addWidget(Note);
    column->addWidget(Label7);
    column->addWidget(Ok, 0, Qt::AlignHCenter);
}

void AboutWindow::Label7Click()
{
    guarded([this] {
        // Checked first because an empty path would give an empty URL. The error is thrown inside
        // guarded, so it does not leave the slot directly.
        if (manualPath_.isEmpty())
            throw UiError(QString::fromUtf8(ManualMissingText));
        linkOpener_.open(QUrl::fromLocalFile(manualPath_));
    });
}

void AboutWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done on each show rather than once, since the dialog can be shown again after the focus was
    // left on another control.
    Ok->setFocus();
}

} // namespace tarvelon
