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
QByteArray boardIcon(); // SVG, so that browsers ask for no /favicon.ico

} // namespace tarvelon
