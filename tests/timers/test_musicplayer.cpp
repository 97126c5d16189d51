/*
 * Checks MusicPlayer against a real MP3 file. initTestCase writes a WAV tone and encodes it with
 * the lame tool into a temporary folder. The tests then watch the player's Progressed and Finished
 * signals through QSignalSpy while playback runs in real time, and check PlayingCount after
 * starting, stopping or failing. The last test drives a RegularTimerWindow to its end and checks
 * that the player held by ProgramState keeps playing after the window is gone.
 */
#include "app/programstate.h"
#include "support/scriptedwindowservices.h"
#include "timers/musicplayer.h"
#include "timers/regulartimerwindow.h"

#include <QCheckBox>
#include <QDataStream>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Generous: playback runs in real time and the machine may be busy.
constexpr int playbackTimeout = 60000;

// A one-second 440 Hz tone as a 16-bit mono WAV file.
bool WriteTone(const QString &path)
{
    const int rate = 22050;
    const int samples = rate;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // WAV fields are little-endian, while QDataStream defaults to big-endian; without this every
    // length and sample would be byte-swapped.
    out.setByteOrder(QDataStream::LittleEndian);
    // One second at 22050 samples per second gives 22050 × 2 = 44100 data bytes, so the RIFF size
    // field is 36 + 44100 = 44136.
    const quint32 dataBytes = samples * 2;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk in WAV order: chunk size 16, PCM format 1, one channel, the sample rate, byte
    // rate rate × 2, block align 2 and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < samples; ++i)
        out << qint16(std::lround(8000 * std::sin(2 * M_PI * 440 * i / rate)));
    // A failed write, such as a full disk, returns false, so initTestCase stops at its QVERIFY
    // instead of encoding a truncated file.
    return out.status() == QDataStream::Ok;
}

} // namespace

class TestMusicPlayer : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString mp3;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // findExecutable searches PATH and returns an empty string when the tool is absent; the
        // whole case then stops here, since every playback test needs the MP3.
        const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
        QVERIFY2(!lame.isEmpty(), "lame is needed to make the MP3 file");
        const QString wav = folder.filePath(QStringLiteral("tone.wav"));
        QVERIFY(WriteTone(wav));
        mp3 = folder.filePath(QStringLiteral("music.mp3"));
        QProcess encoder;
        encoder.start(lame, {QStringLiteral("--quiet"), wav, mp3});
        // Waits up to 60 s for the encoder. A timeout or a nonzero exit fails the case before any
        // test runs.
        QVERIFY(encoder.waitForFinished(60000));
        QCOMPARE(encoder.exitCode(), 0);
        QVERIFY(QFileInfo(mp3).size() > 0);
    }

    // The file is really decoded: the position advances and the player reaches the end of the media, even
    // with no sound device (the media backend then plays into a silent sink, still in real time).
    void playsToTheEnd()
    {
        MusicPlayer player;
        QSignalSpy progressed(&player, &MusicPlayer::Progressed);
        QSignalSpy finished(&player, &MusicPlayer::Finished);
        player.PlayOnce(mp3);
        QCOMPARE(player.PlayingCount(), 1);
        QVERIFY(finished.wait(playbackTimeout));
        QCOMPARE(finished.size(), 1);
        // Finished carries the played path first and, second, whether the end of the media was
        // reached.
        QCOMPARE(finished[0][0].toString(), mp3);
        QVERIFY2(finished[0][1].toBool(), "the player did not reach the end of the media");
        qint64 furthest = 0;
        for (const auto &arguments : progressed)
            furthest = qMax(furthest, arguments[1].toLongLong());
        QVERIFY2(furthest > 0, "the position never advanced");
        QCOMPARE(player.PlayingCount(), 0);
    }

    void missingFilePlaysNothing()
    {
        MusicPlayer player;
        QSignalSpy finished(&player, &MusicPlayer::Finished);
        player.PlayOnce(folder.filePath(QStringLiteral("absent.mp3")));
        player.PlayOnce(folder.path()); // a folder is no file either
        // This is checked straight after the calls with no wait: neither path starts a playback or
        // emits Finished synchronously.
        QCOMPARE(player.PlayingCount(), 0);
        QCOMPARE(finished.size(), 0);
    }

    void undecodableFileEndsSilently()
    {
        const QString junk = folder.filePath(QStringLiteral("junk.mp3"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Fills 4096 bytes with a repeating arithmetic pattern under an .mp3 name. The player must
        // still emit Finished, with false as its second argument, and drop the playback.
        QByteArray bytes(4096, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919) % 251);
        file.write(bytes);
        file.close();
        MusicPlayer player;
        QSignalSpy finished(&player, &MusicPlayer::Finished);
        player.PlayOnce(junk);
        QVERIFY(finished.wait(playbackTimeout));
        QVERIFY(!finished[0][1].toBool());
        QCOMPARE(player.PlayingCount(), 0);
    }

    void stopAll()
    {
        MusicPlayer player;
        QSignalSpy progressed(&player, &MusicPlayer::Progressed);
        QSignalSpy finished(&player, &MusicPlayer::Finished);
        player.PlayOnce(mp3);
        player.PlayOnce(mp3);
        QCOMPARE(player.PlayingCount(), 2);
        // Waits for a first Progressed so that both playbacks are really running before they are
        // stopped.
        QVERIFY(progressed.wait(playbackTimeout));
        player.StopAll();
        QCOMPARE(player.PlayingCount(), 0);
        // Nothing of the stopped playbacks arrives any more.
        progressed.clear();
        // A real 1.5 s wait with events processed gives a stopped playback time to emit any late
        // signal; StopAll itself emits no Finished.
        QTest::qWait(1500);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(progressed.size(), 0);
    }

    // The end of a countdown plays music.mp3 from the program's folder, and it goes on after the window closed.
    void musicOutlivesTheWindow()
    {
        ScriptedWindowServices services;
        services.programDirectory = folder.path();
        ProgramState state;
        {
            RegularTimerWindow window(services, state);
            // modalActions run while OpenModal keeps the window open. A duration of 1 and one
            // direct tick end the countdown inside it.
            services.modalActions.append([&](ProgramWindow &) {
                window.musicCheck->setChecked(true);
                window.durationField->setText(QStringLiteral("1"));
                window.StartClicked();
                window.CountdownTick();
            });
            services.OpenModal(window);
        }
        // There are two boxes: the start confirmation and the end box. The window is destroyed by
        // now, but state.music, made at the end, is held by ProgramState and still playing.
        QCOMPARE(services.boxes.size(), 2);
        QVERIFY(state.music);
        QCOMPARE(state.music->PlayingCount(), 1);
        QSignalSpy finished(state.music.get(), &MusicPlayer::Finished);
        QVERIFY(finished.wait(playbackTimeout));
        // The played path is music.mp3 in programDirectory, which is the folder the MP3 was
        // encoded into.
        QCOMPARE(finished[0][0].toString(), mp3);
        QVERIFY(finished[0][1].toBool());
    }
};

QTEST_MAIN(TestMusicPlayer)
#include "test_musicplayer.moc"
