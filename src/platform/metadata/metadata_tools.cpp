#include "platform/metadata/metadata_tools.h"

#include "kit/base/checked_file.h"

#include "platform/core/property_list.h"
#include "platform/metadata/file_metadata_index.h"
#include "platform/process/process_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vantrel::MetadataTools {

namespace {

namespace A = MetadataAttribute;

Output usage(const QString& message) {
    return {64, {}, (message + QLatin1Char('\n')).toUtf8()};
}

QString bundleIdentifier(const QString& bundle) {
    constexpr qint64 kInfoPlistLimit = 1 << 20;
    const auto read = readOutsideFile(bundle + QStringLiteral("/Contents/Info.plist"), kInfoPlistLimit, FollowLinks::yes);
    if (!read) return {};
    const auto parsed = plist::parse(read.value());
    if (!parsed) return {};
    return parsed->toMap().value(QStringLiteral("CFBundleIdentifier")).toString();
}

} // namespace

Output find(FileMetadataIndex& index, const QStringList& arguments) {
    QStringList scopes;
    QString name;
    QString query;
    bool nulSeparated = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("-onlyin")) {
            if (++i >= arguments.size()) return usage(QStringLiteral("mdfind: -onlyin needs a folder"));
            scopes.append(arguments[i]);
        } else if (a == QLatin1String("-name")) {
            if (++i >= arguments.size()) return usage(QStringLiteral("mdfind: -name needs a text"));
            name = arguments[i];
        } else if (a == QLatin1String("-0")) {
            nulSeparated = true;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return usage(QStringLiteral("mdfind: unknown option ") + a);
        } else if (query.isEmpty()) {
            query = a;
        } else {
            query += QLatin1Char(' ') + a;
        }
    }
    if (name.isEmpty() && query.isEmpty()) return usage(QStringLiteral("mdfind: no query"));

    for (const QString& scope : scopes)
        if (!index.covers(scope)) index.addRoot(scope);
    if (scopes.isEmpty()) scopes = index.roots();

    std::vector<MetadataPredicate> conditions;
    QString bundleId;
    if (!name.isEmpty()) conditions.push_back(MetadataPredicate::contains(A::fsName, name));
    if (!query.isEmpty()) {
        static const QRegularExpression comparison(
            QStringLiteral(R"re(^\s*(kMDItem\w+)\s*==\s*(?:'([^']*)'|"([^"]*)")\s*$)re"));
        const auto m = comparison.match(query);
        if (m.hasMatch()) {
            const QString key = m.captured(1);
            const QString value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
            if (key == A::bundleIdentifier) {
                bundleId = value;
                conditions.push_back(MetadataPredicate::equals(A::contentTypeTree, QStringLiteral("com.apple.application-bundle")));
            } else if (key == A::fsName || key == QLatin1String("kMDItemDisplayName")) {
                conditions.push_back(MetadataPredicate::equals(A::fsName, value));
            } else if (key == A::contentType || key == A::contentTypeTree || key == A::path) {
                conditions.push_back(MetadataPredicate::equals(key, value));
            } else {
                return {0, {}, {}}; // an attribute the index doesn't keep matches nothing
            }
        } else if (query.contains(QRegularExpression(QStringLiteral("[=<>()&|*']")))) {
            return usage(QStringLiteral("mdfind: query not understood"));
        } else {
            for (const QString& word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                conditions.push_back(MetadataPredicate::contains(A::fsName, word));
        }
    }
    const MetadataPredicate predicate =
        conditions.size() == 1 ? conditions.front() : MetadataPredicate::allOf(std::move(conditions));
    QByteArray out;
    for (const auto& item : index.evaluate(predicate, scopes, {{A::path, true}})) {
        if (!bundleId.isEmpty() && bundleIdentifier(item.path) != bundleId) continue;
        out.append(item.path.toUtf8());
        out.append(nulSeparated ? '\0' : '\n');
    }
    return {0, out, {}};
}

Output import(FileMetadataIndex& index, const QStringList& arguments) {
    if (arguments.isEmpty()) return usage(QStringLiteral("mdimport: no path"));
    Output result;
    for (const QString& path : arguments) {
        if (path.startsWith(QLatin1Char('-'))) continue;
        if (!QFileInfo::exists(path) || !index.reindex(path)) {
            result.exitStatus = 1;
            result.standardError.append(("mdimport: cannot read " + path + '\n').toUtf8());
        }
    }
    return result;
}

void install(ProcessRunner& runner, FileMetadataIndex& index) {
    auto wrap = [&index](Output (*tool)(FileMetadataIndex&, const QStringList&)) {
        return [&index, tool](const QStringList& arguments, const QStringList&, const QByteArray&) {
            const Output o = tool(index, arguments);
            ProcessResult r;
            r.exitStatus = o.exitStatus;
            r.standardOutput = o.standardOutput;
            r.standardError = o.standardError;
            return r;
        };
    };
    runner.setStandIn(QStringLiteral("/usr/bin/mdfind"), wrap(&find));
    runner.setStandIn(QStringLiteral("/usr/bin/mdimport"), wrap(&import));
}

} // namespace vantrel::MetadataTools
