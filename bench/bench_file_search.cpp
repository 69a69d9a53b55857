// File search figures: building the metadata index of a 200,000-file tree
// from cold against `find` walking the same tree, the first results of a
// name query once the index is built, and a picture index refresh over
// 10,000 pictures read in parallel while the main thread stays free.

#include "kit/services/search/file_query.h"
#include "kit/services/search/picture_index.h"
#include "kit/services/search/spotlight_search.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/metadata/file_metadata_index.h"
#include "platform/metadata/indexed_metadata_service.h"
#include "platform/metadata/simulated_picture_recognition.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace vantrel;

QString benchRoot() {
    const QString root = QDir::currentPath() + "/bench-file-search";
    QDir().mkpath(root);
    return root;
}

// 200 folders of 10 folders of 100 files: 200,000 files.
const QString& fileTree() {
    static const QString root = [] {
        const QString r = benchRoot() + "/tree";
        if (QFileInfo::exists(r + "/.complete")) return r;
        QDir(r).removeRecursively();
        static const char* kinds[] = {"pdf", "txt", "png", "docx", "xlsx", "jpg", "mov", "zip", "md", "csv"};
        for (int a = 0; a < 200; ++a) {
            for (int b = 0; b < 10; ++b) {
                const QString dir = QString("%1/project-%2/part-%3").arg(r).arg(a).arg(b);
                QDir().mkpath(dir);
                for (int c = 0; c < 100; ++c) {
                    const int n = (a * 10 + b) * 100 + c;
                    const QString name = QString("%1/%2-%3.%4")
                                             .arg(dir, n % 97 == 0 ? "invoice" : "file")
                                             .arg(n)
                                             .arg(kinds[n % 10]);
                    const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                    if (fd >= 0) ::close(fd);
                }
            }
        }
        QFile done(r + "/.complete");
        done.open(QIODevice::WriteOnly);
        return r;
    }();
    return root;
}

void BM_FindWalk(benchmark::State& state) {
    const QByteArray root = QFile::encodeName(fileTree());
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"find", root.constData(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/usr/bin/find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("find did not start");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
}
BENCHMARK(BM_FindWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MetadataIndexColdBuild(benchmark::State& state) {
    const QString root = fileTree();
    std::size_t items = 0;
    for (auto _ : state) {
        auto index = std::make_unique<FileMetadataIndex>();
        index->addRoot(root);
        items = index->itemCount();
        state.PauseTiming(); // tearing the index down is not part of the build
        index.reset();
        state.ResumeTiming();
    }
    state.counters["indexed"] = double(items);
}
BENCHMARK(BM_MetadataIndexColdBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NameQueryFirstResults(benchmark::State& state) {
    static FileMetadataIndex index;
    static const bool built = index.addRoot(fileTree());
    benchmark::DoNotOptimize(built);
    QueryCalendar calendar;
    calendar.zone = QTimeZone::utc();
    const FileQuery query = FileQuery::parse("invoice", QDateTime::currentDateTimeUtc(), calendar);
    const auto predicate = *SpotlightSearch::predicate(query);
    std::size_t found = 0;
    for (auto _ : state) {
        // What one search gathers: the newest 72 matches.
        const auto items =
            index.evaluate(predicate, {fileTree()}, {{MetadataAttribute::fsContentChangeDate, false}}, 9 * 8);
        found = items.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["results"] = double(found);
    state.counters["indexed"] = double(index.itemCount());
}
BENCHMARK(BM_NameQueryFirstResults)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the metadata service: gathered on its thread, reported on the loop.
void BM_NameQueryThroughService(benchmark::State& state) {
    static FileMetadataIndex index;
    static const bool built = index.addRoot(fileTree());
    benchmark::DoNotOptimize(built);
    VirtualMainLoop loop;
    IndexedMetadataService service(index, loop);
    service.setGatherLimit(9 * 8);
    const auto predicate = MetadataPredicate::anyOf({MetadataPredicate::contains(MetadataAttribute::fsName, "invoice"),
                                                     MetadataPredicate::contains(MetadataAttribute::textContent, "invoice")});
    int results = 0;
    for (auto _ : state) {
        auto query = service.makeQuery(predicate, {fileTree()}, {{MetadataAttribute::fsContentChangeDate, false}});
        bool finished = false;
        query->setFinishedGatheringHandler([&] { finished = true; });
        query->start();
        while (!finished) {
            service.waitForIdle();
            loop.runPending();
        }
        results = query->resultCount();
    }
    state.counters["results"] = results;
}
BENCHMARK(BM_NameQueryThroughService)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NameQueryNoMatch(benchmark::State& state) {
    static FileMetadataIndex index;
    static const bool built = index.addRoot(fileTree());
    benchmark::DoNotOptimize(built);
    const auto predicate = MetadataPredicate::contains(MetadataAttribute::fsName, "nothing-is-called-this");
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.evaluate(predicate, {fileTree()}, {}, 72).size());
    }
}
BENCHMARK(BM_NameQueryNoMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 real pictures, each with an answer in the recognition table.
const QString& pictureTree(nlohmann::json& table) {
    static nlohmann::json answers = nlohmann::json::object();
    static const QString root = [] {
        const QString r = benchRoot() + "/pictures";
        QDir(r).removeRecursively();
        for (int i = 0; i < 10000; ++i) {
            const QString path = QString("%1/album-%2/photo-%3.png").arg(r).arg(i / 500).arg(i);
            if (i % 500 == 0) QDir().mkpath(QFileInfo(path).absolutePath());
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(QColor::fromRgb(QRgb(0xff000000u | unsigned(i * 2654435761u & 0xffffffu))));
            image.setPixel(0, 0, qRgb(i & 0xff, (i >> 8) & 0xff, 3));
            image.save(path, "PNG");
            answers[SimulatedPictureRecognition::digestOf(path).toStdString()] = {
                {"text", "Receipt " + std::to_string(i)},
                {"labels", {{{"identifier", "document"}, {"confidence", 0.8}}}}};
        }
        return r;
    }();
    table = answers;
    return root;
}

void BM_PictureRefreshParallel(benchmark::State& state) {
    nlohmann::json table;
    const QString root = pictureTree(table);
    SimulatedPictureRecognition recognition(table);
    double worstMainThreadWait = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = benchRoot() + "/pictures.json";
        QFile::remove(file);
        PictureIndex index(file, recognition);
        index.setParallelism(int(state.range(0)));
        state.ResumeTiming();
        std::thread worker([&] { index.refresh({root}, true, true); });
        // The main thread keeps reading progress as the app's poll does; it must never wait.
        QElapsedTimer clock;
        while (true) {
            clock.start();
            const auto progress = index.progress();
            worstMainThreadWait = std::max(worstMainThreadWait, double(clock.nsecsElapsed()) / 1e6);
            if (!progress.isWorking && progress.read > 0) break;
            std::this_thread::yield();
        }
        worker.join();
        if (index.count() != 10000) state.SkipWithError("not every picture was read");
    }
    state.counters["worst_main_thread_wait_ms"] = worstMainThreadWait;
}
BENCHMARK(BM_PictureRefreshParallel)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

