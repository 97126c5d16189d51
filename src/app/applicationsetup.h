#pragma once

class QApplication;

// What the whole program looks like, set once before the first window: one CJK-capable interface font at the
// size the window layouts were drawn for, and Qt's own texts (box buttons, edit menus, standard dialogs) in
// Chinese whatever the user's locale, since every text of the program is Chinese.
void SetUpApplication(QApplication &application);
