// The Reports list: its columns, and the summary of a report file as its rows.
#pragma once

#include <string>

class TAdvListView;

// "#", "IP", "Hits" and "Total data (bytes)", the last right-aligned.
void AddReportColumns(TAdvListView& List);

// Removes every row, then shows one numbered row per address of the report
// file. An error reading the file leaves the list empty and is raised.
void ShowReportSummary(TAdvListView& List, const std::string& FileName);
