#pragma once

#include <QByteArray>

namespace tarvelon {

// The board's built-in pages. Each is a fixed shell: its one script fills it
// from the JSON, setting every text as text, never as markup.
enum class BoardPage { Now, Standings, Participants, Participant };

QByteArray boardPageHtml(BoardPage page);
QByteArray notFoundHtml();
QByteArray boardCss();
QByteArray boardScript();
QByteArray boardIcon();
// The board for a TV's browser in full screen: its own shell, style and script
// over the same JSON.
QByteArray tvPageHtml();
QByteArray tvStyle();
QByteArray tvCode(); // SVG, so that browsers ask for no /favicon.ico

} // namespace tarvelon
