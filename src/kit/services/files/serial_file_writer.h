#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// Writes one small JSON file off the main thread, one operation after the
// other in call order, so the last call always wins on disk and the caller
// never waits for the disk. Writes are atomic: a reader never sees half a file.
// Failures are swallowed; the next operation proceeds normally.
class SerialFileWriter {
public:
    SerialFileWriter();
    // Queued operations are not cancelled: they run to the end.
    ~SerialFileWriter();
    SerialFileWriter(const SerialFileWriter&) = delete;
    SerialFileWriter& operator=(const SerialFileWriter&) = delete;

    // Encodes `value` (compact) in the background and writes it to `path`,
    // creating the folder chain first. A value that cannot be encoded leaves
    // the file as it was.
    void write(const nlohmann::json& value, const QString& path);
    // Same with bytes the caller already encoded; empty bytes mean the
    // encoding failed (as json::encode reports it) and the file is left alone.
    void writeEncoded(const QByteArray& bytes, const QString& path);
    // Same, with the encoding itself done in the background too: `encode`
    // runs on the writer's thread and must own everything it reads.
    void writeEncoding(std::function<QByteArray()> encode, const QString& path);
    // Removes the file or folder at `path`; a missing item is fine.
    void remove(const QString& path);
    // Runs `operation` in turn with the writes, for callers that write
    // themselves and report each result (it must own what it reads).
    void run(std::function<void()> operation);

    // Blocks until every operation queued on this writer has finished.
    void waitForIdle() const;

    // Blocks until every operation queued on any writer of the process has
    // finished. The app calls this on quit so no queued write is lost.
    static void flushAll();

    struct Queue;

private:
    std::shared_ptr<Queue> m_queue;
};

} // namespace vantrel
