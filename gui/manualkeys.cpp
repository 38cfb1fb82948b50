/*
 * Ties F1 in a window to one section of the user manual: bind() fixes the section for that window,
 * and open() builds the address and passes it to the link opener.
 */
#include "gui/manualkeys.h"

#include "base/uierror.h"
#include "gui/errordisplay.h"
#include "gui/linkopener.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace tarvelon {
namespace {

LinkOpener& openerOrOwn(LinkOpener* given, std::unique_ptr<LinkOpener>& own)
{
    if (given)
        return *given;
    own = std::make_unique<DesktopLinkOpener>();
    return *own;
}

} // namespace

// openerOrOwn may fill ownOpener_ while opener_ is being initialised, so ownOpener_ must stay
// declared before opener_.
ManualKeys::ManualKeys(LinkOpener* opener, QString manualPath)
    : opener_(openerOrOwn(opener, ownOpener_)), manualPath_(std::move(manualPath))
{
}

// Defined here because unique_ptr needs the complete LinkOpener to delete it, and the header only
// declares that class.
ManualKeys::~ManualKeys() = default;

void ManualKeys::bind(QWidget& window, const char* section) const
{
    // The window's own key, so that each window opens its own section.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    key->setContext(Qt::WindowShortcut);
    const QString wanted = QString::fromLatin1(section);
    QObject::connect(key, &QShortcut::activated, &window, [this, wanted] { guarded([&] { open(wanted); }); });
}

void ManualKeys::open(const QString& section) const
{
    if (manualPath_.isEmpty())
        throw UiError(QString::fromUtf8(ManualMissingText));
    opener_.open(userManualUrl(manualPath_, section));
}

} // namespace tarvelon
