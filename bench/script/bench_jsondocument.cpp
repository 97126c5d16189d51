// Engine start-up and the document reader's parse, each beside a baseline measured in the same run.
#include "net/codepage.h"
#include "script/jsondocument.h"
#include "../benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {


// This thread's processor time: on a busy machine a start that outlasts its time slice waits for the next one,
// which the wall clock counts and this does not.
double ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A view answer of about 1 MB: the outline definition is a JSON text inside a string, as the service sends it.
QByteArray MakeAnswer(QString *definition)
{
    QJsonArray lines;
    QJsonObject answer;
    for (int i = 0;; ++i) {
        lines.append(
            QJsonObject{{u"id"_qs, QString::number(i)},
                        {u"text"_qs, u"第%1行：倒计时结束后执行的命令 shutdown -s -t 0 \"C:\\Tools\""_qs.arg(i)}});
        if (i % 500 != 0)
            continue;
        const QJsonObject outline{
            {u"nodes"_qs,
             QJsonArray{QJsonObject{{u"children"_qs, QJsonArray{QJsonObject{{u"text"_qs, u"v2.1"_qs}}}}},
                        QJsonObject{{u"children"_qs, lines}},
                        QJsonObject{
                            {u"children"_qs,
                             QJsonArray{QJsonObject{{u"text"_qs, u"<a href=\"https://d.example/k\">下载</a>"_qs}}}}}}}};
        *definition = QString::fromUtf8(QJsonDocument(outline).toJson(QJsonDocument::Compact));
        answer = QJsonObject{{u"code"_qs, 0},
                             {u"data"_qs, QJsonObject{{u"definition"_qs, *definition},
                                                      {u"title"_qs, u"公告"_qs},
                                                      {u"owner"_qs, QJsonObject{{u"name"_qs, u"kelvaro"_qs}}}}}};
        const QByteArray json = QJsonDocument(answer).toJson(QJsonDocument::Compact);
        if (json.size() >= 1024 * 1024)
            return json;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // (b) first, so that the peak resident memory is the parse's own.
    QString definition;
    const QByteArray answerUtf8 = MakeAnswer(&definition);
    const Text answer = Utf8ToAnsi(answerUtf8);
    const Text expected = QStringToAnsi(definition);
    const double residentBefore = PeakResidentMegabytes();
    std::vector<double> ours;
    std::vector<double> baseline;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            JsonDocument document;
            document.Parse(answer);
            const Text read = document.GetText("data.definition");
            ours.push_back(timer.nsecsElapsed() / 1e6);
            if (read != expected) {
                std::fprintf(stderr, "parse read the wrong text\n");
                return 1;
            }
        }
        timer.restart();
        const QJsonDocument json = QJsonDocument::fromJson(answerUtf8);
        const QString read = json.object().value(u"data"_qs).toObject().value(u"definition"_qs).toString();
        baseline.push_back(timer.nsecsElapsed() / 1e6);
        if (read != definition)
            return 1;
    }
    const double parseOurs = Median(ours);
    const double parseBaseline = Median(baseline);
    std::printf("parse %.2f MB answer + GetText data.definition: %.2f ms median; QJsonDocument::fromJson + lookup: "
                "%.2f ms; ratio %.2f (goal <= 4)\n",
                answerUtf8.size() / 1048576.0, parseOurs, parseBaseline, parseOurs / parseBaseline);
    std::printf("peak resident memory of the parse: %.1f MB (%.1f MB before it)\n", PeakResidentMegabytes(),
                residentBefore);

    // (a) Engine start through the first evaluation, support script loaded: a document that holds plain data
    // (the program's documents), one that is given code (the sandbox's bounds are set up first), and a bare engine
    // with one evaluation, interleaved. Wall and processor time of each.
    std::vector<double> wall[3], cpu[3];
    for (int run = 0; run < 200; ++run) {
        for (int kind = 0; kind < 3; ++kind) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = ThreadCpuMicroseconds();
            if (kind == 0) {
                JsonDocument document;
                if (!document.Clear())
                    return 1;
            } else if (kind == 1) {
                JsonDocument document;
                if (!document.SetExpression("x", "1"))
                    return 1;
            } else {
                QJSEngine engine;
                if (!engine.evaluate(u"1"_qs).toBool())
                    return 1;
            }
            wall[kind].push_back(timer.nsecsElapsed() / 1e3);
            cpu[kind].push_back(ThreadCpuMicroseconds() - cpuStart);
        }
    }
    const double bareWall = Median(wall[2]), bareCpu = Median(cpu[2]);
    std::printf("engine start, document of data (new JsonDocument through its first evaluation): %.0f us median of "
                "200 (processor %.0f us); bare QJSEngine with one evaluation: %.0f us (processor %.0f us); ratio "
                "%.2f (processor %.2f) (goal <= 1.5)\n",
                Median(wall[0]), Median(cpu[0]), bareWall, bareCpu, Median(wall[0]) / bareWall,
                Median(cpu[0]) / bareCpu);
    std::printf("engine start, document given code (sandbox bounds set up first): %.0f us median of 200 (processor "
                "%.0f us); ratio %.2f (processor %.2f) to the bare engine\n",
                Median(wall[1]), Median(cpu[1]), Median(wall[1]) / bareWall, Median(cpu[1]) / bareCpu);
    return 0;
}
