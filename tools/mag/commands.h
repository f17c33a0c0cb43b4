// The subcommands of vetra-mag. Each lives in its own cmd_<name>.cpp and
// adds itself to the application with one function; its callback does the
// work and throws CToolError (one line naming the file) when it fails.
//
// To add a subcommand: write cmd_<name>.cpp with Add<Name>Command, declare
// it here and put it in COMMANDS, in the order --help should list it.
#pragma once

#include <CLI/CLI.hpp>

void AddNewCommand(CLI::App& app);
void AddPackCommand(CLI::App& app);
void AddLsCommand(CLI::App& app);
void AddUnpackCommand(CLI::App& app);
void AddImageCommand(CLI::App& app);
void AddFontCommand(CLI::App& app);
void AddScreenCommand(CLI::App& app);
void AddPageCommand(CLI::App& app);
void AddCheckCommand(CLI::App& app);
void AddBuildCommand(CLI::App& app);
void AddPreviewCommand(CLI::App& app);
void AddTuneCommand(CLI::App& app);
void AddArtCommand(CLI::App& app);
void AddWebCommand(CLI::App& app);
void AddWatchCommand(CLI::App& app);

inline constexpr void (*COMMANDS[])(CLI::App&) = {
    AddNewCommand,
    AddPackCommand,
    AddLsCommand,
    AddUnpackCommand,
    AddImageCommand,
    AddFontCommand,
    AddScreenCommand,
    AddTuneCommand,
    AddPageCommand,
    AddCheckCommand,
    AddBuildCommand,
    AddWatchCommand,
    AddPreviewCommand,
    AddArtCommand,
    AddWebCommand,
};
