#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace qelv {

class WebPlugin;

// Where a program in `programFolder` looks for the web plugin: beside itself (the build tree), then
// in the installed library folder beside its own bin folder; never the working folder or the
// environment. None where the build has no web plugin.
QStringList WebPluginCandidates(const QDir& programFolder);

// The first of `candidates` that exists, else empty.
QString FindWebPlugin(const QStringList& candidates);

// Loads the plugin from the first of `candidates` that exists, for the rest of the program's life.
// Null where none loads, and the reason in `whyNot`.
WebPlugin* LoadWebPlugin(const QStringList& candidates, QString& whyNot);

}  // namespace qelv
