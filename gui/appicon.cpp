/*
 * Turns the XPM text of a small flag into the pixmap and icon the program shows. The icon is built
 * from the pixmap, so both come from the one picture.
 */
#include "gui/appicon.h"

#include <QPixmap>

namespace tarvelon {
namespace {

// A checkered flag, 32 x 32 in 16 colours; kept as XPM text so that it
// needs no resource file.
const char* const flagXpm[] = {
"32 32 8 1",
"  c None",
"g c #808080",
"k c #000000",
"n c #000080",
"o c #808000",
"s c #C0C0C0",
"w c #FFFFFF",
"y c #FFFF00",
"    y                           ",
"   yyo                          ",
"   yoy               nnnnn      ",
"   gsg             nnskkkknnn   ",
"   gsgn          nnssskkkkwwwn  ",
"   gsgknnn     nnksssskkkkwwwn  ",
"   gsgkkkknnnnnkkksssskkkkwwwn  ",
"   gsgkkkkwwwskkkkssskswwwwwwn  ",
"   gsgkkkkwwwskkkkskkkswwwkkkn  ",
"   gsgwkkkwwwskkkskkkkswwwkkkn  ",
"   gsgwwwwwwwskssskkkkswwwkkkn  ",
"   gsgwwwwkkkksssskkkskkkkkkkn  ",
"   gsgwwwwkkkksssskssskkkkwwwn  ",
"   gsgkwwwkkkksssksssskkkkwwwn  ",
"   gsgkkkkkkkkskkksssskkkkwwwn  ",
"   gsgkkkkwwwskkkkssskswwwwwwn  ",
"   gsgkkkkwwwskkkkskkkswwwkkkn  ",
"   gsgwkkkwwwskkkskkkkswwwkkkn  ",
"   gsgwwwwwwwskssskkkkswwwkkkn  ",
"   gsgwwwwkkkksssskkknnnnnkkkn  ",
"   gsgwwwwkkkkssssknn     nnnn  ",
"   gsgnwwwkkkksssnn          n  ",
"   gsg nnnkkkksnn               ",
"   gsg    nnnnn                 ",
"   gsg                          ",
"   gsg                          ",
"   gsg                          ",
"   gsg                          ",
"   gsg                          ",
"  ggggg                         ",
" kkkkkkk                        ",
" kkkkkkk                        "
};

} // namespace

// The pixmap is made anew from the text at each call. As with any QPixmap, the QGuiApplication
// must exist first, so this can't initialise a static object.
QPixmap applicationPixmap()
{
    return QPixmap(flagXpm);
}

// The icon holds the single 32 x 32 size; Qt scales it down where a smaller one is wanted, but
// does not enlarge it.
QIcon applicationIcon()
{
    return QIcon(applicationPixmap());
}

} // namespace tarvelon
