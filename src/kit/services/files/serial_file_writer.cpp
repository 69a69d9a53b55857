#include "kit/services/files/serial_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QRunnable>
#include <QSaveFile>
#include <QThreadPool>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "kit/base/json.h"

namespace vantrel {

namespace {

// Writers get their own pool so a busy shared pool (scans, indexing) never
// holds back a small settings write, nor the flush at quit.
QThreadPool& writerPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

// Operations queued on all writers and not yet finished, for flushAll().
struct Outstanding {
    std::mutex mutex;
    std::condition_variable idle;
    long count = 0;
};

Outstanding& outstanding() {
    static Outstanding* o = new Outstanding;
    return *o;
}

// JSON has no form for NaN or infinity; such a value fails to encode
// rather than being written as null.
bool hasNonFiniteNumber(const json::Json& value) {
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (hasNonFiniteNumber(element)) return true;
        }
    }
    return false;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

void removeItem(const QString& path) {
    const QFileInfo info(path);
    // A link is removed itself, never what it points to.
    if (info.isDir() && !info.isSymLink()) {
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
}

} // namespace

struct SerialFileWriter::Queue {
    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    std::deque<std::function<void()>> operations;
    bool draining = false;

    static void enqueue(const std::shared_ptr<Queue>& queue, std::function<void()> operation) {
        {
            std::lock_guard global(outstanding().mutex);
            ++outstanding().count;
        }
        bool start = false;
        {
            std::lock_guard lock(queue->mutex);
            queue->operations.push_back(std::move(operation));
            if (!queue->draining) {
                queue->draining = true;
                start = true;
            }
        }
        // The drain task holds the queue, so a writer destroyed meanwhile
        // still finishes its work.
        if (start) writerPool().start([queue] { queue->drain(); });
    }

    void drain() {
        for (;;) {
            std::function<void()> operation;
            {
                std::lock_guard lock(mutex);
                if (operations.empty()) {
                    draining = false;
                    idle.notify_all();
                    return;
                }
                operation = std::move(operations.front());
                operations.pop_front();
            }
            try {
                operation();
            } catch (...) {
                // Nothing is reported: the next operation proceeds normally.
            }
            std::lock_guard global(outstanding().mutex);
            if (--outstanding().count == 0) outstanding().idle.notify_all();
        }
    }
};

SerialFileWriter::SerialFileWriter() : m_queue(std::make_shared<Queue>()) {}

SerialFileWriter::~SerialFileWriter() = default;

void SerialFileWriter::write(const nlohmann::json& value, const QString& path) {
    // A copy is taken now, so later changes by the caller don't reach the file.
    Queue::enqueue(m_queue, [value = json::Json(value), path] {
        if (hasNonFiniteNumber(value)) return;
        std::string text;
        try {
            text = value.dump(); // strict: text that is not UTF-8 fails
        } catch (const nlohmann::json::exception&) {
            return;
        }
        writeFile(path, QByteArray::fromStdString(text));
    });
}

void SerialFileWriter::writeEncoded(const QByteArray& bytes, const QString& path) {
    Queue::enqueue(m_queue, [bytes, path] {
        if (bytes.isEmpty()) return;
        writeFile(path, bytes);
    });
}

void SerialFileWriter::writeEncoding(std::function<QByteArray()> encode, const QString& path) {
    Queue::enqueue(m_queue, [encode = std::move(encode), path] {
        const QByteArray bytes = encode();
        if (bytes.isEmpty()) return;
        writeFile(path, bytes);
    });
}

void SerialFileWriter::remove(const QString& path) {
    Queue::enqueue(m_queue, [path] { removeItem(path); });
}

void SerialFileWriter::run(std::function<void()> operation) { Queue::enqueue(m_queue, std::move(operation)); }

void SerialFileWriter::waitForIdle() const {
    std::unique_lock lock(m_queue->mutex);
    m_queue->idle.wait(lock, [this] { return !m_queue->draining && m_queue->operations.empty(); });
}

void SerialFileWriter::flushAll() {
    std::unique_lock lock(outstanding().mutex);
    outstanding().idle.wait(lock, [] { return outstanding().count == 0; });
}

} // namespace vantrel
