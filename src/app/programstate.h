#pragma once

#include "net/text.h"
#include "online/documenttexts.h"

#include <array>
#include <memory>

class CommandShell;
class MusicPlayer;

// The one record of program-wide state, created before MainWindow opens and released after the loop ends.
struct ProgramState {
    // The developer mode's hidden command interpreter while its window is open.
    std::shared_ptr<CommandShell> shell;
    int developerElapsedSeconds = 0;
    int regularElapsedSeconds = 0;
    // The program's MP3 playback, made at the first playback; music goes on after its window has closed.
    std::shared_ptr<MusicPlayer> music;
    // What AchievementsWindow last read, one per row.
    std::array<Text, 7> achievementValues;
    DocumentTexts currentDocumentTexts;
    Text pendingErrorReport;
    // One code per verification window: the suggestion guard and the update guard.
    Text suggestionVerificationCode;
    Text updateVerificationCode;
    Text currentVersionText;
    Text floorNumberText;
    Text recordTailText;
};
