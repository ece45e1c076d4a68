// A text checked by the host's xmllint, read from its standard input as a
// document arriving from elsewhere would be: what xmllint says about it,
// empty when it accepts the text as well-formed XML.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

inline std::string XmlLintComplaints(const std::string &document)
{
    char report[] = "/tmp/xmllint-report-XXXXXX";
    int fd = mkstemp(report);
    if (fd < 0)
        return "no report file";
    close(fd);
    std::string command = std::string("xmllint --noout --nonet - 2>'") + report + "'";
    FILE *lint = popen(command.c_str(), "w");
    if (!lint) {
        unlink(report);
        return "xmllint not started";
    }
    fwrite(document.data(), 1, document.size(), lint);
    int status = pclose(lint);
    std::ifstream in(report);
    std::stringstream said;
    said << in.rdbuf();
    unlink(report);
    if (status == 0 && said.str().empty())
        return {};
    return "xmllint status " + std::to_string(status) + ": " + said.str();
}
