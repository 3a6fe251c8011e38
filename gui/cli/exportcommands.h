#pragma once
// The export modes of the command line, each given the arguments after its
// own flag. Errors go to standard error with the file name and the reason;
// the result is the exit code.

#include <QStringList>

// OUT.pdf FILE.fdx [--paper A4|A5|Letter] [--printer-dpi N] [--fillable] [--scannable] [--copies N]
int CmdExportPdf(const QStringList &args);
int CmdExportPng(const QStringList &args);  // PREFIX FILE.fdx [--page N] [--zoom Z] [--dpi N]
int CmdLayoutJson(const QStringList &args); // FILE.fdx [--zoom Z] [--dpi N] [--paper ...] [--printer-dpi N]
// REPORT.pdf FORM.fdx ANSWERS.csv [--paper ...] [--printer-dpi N]; its charts need the widget application.
int CmdReport(const QStringList &args);
