// Reading back the PDF files the program writes: the cross-reference table checked entry by
// entry, objects by number, page objects in order with their content streams, and qpdf's check
// of a file where qpdf is installed.
#pragma once

#include "tests/support/ExternalProgram.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct PdfStructure {
    std::string problem;                          // empty when the table and every offset are right
    std::map<std::uint32_t, std::string> objects; // from "N 0 obj" to "endobj", by number
    std::uint32_t root = 0;                       // the catalog

    // The text of object n; empty when there is none.
    const std::string& Object(std::uint32_t n) const {
        static const std::string none;
        const auto found = objects.find(n);
        return found == objects.end() ? none : found->second;
    }
    // The object number after key in object n ("/Parent 4 0 R": 4); 0 when absent.
    std::uint32_t Reference(std::uint32_t n, const std::string& key) const {
        const std::string& text = Object(n);
        const std::size_t at = text.find(key + " ");
        return at == std::string::npos
                   ? 0
                   : static_cast<std::uint32_t>(std::stoul(text.substr(at + key.size() + 1)));
    }
    // The numbers of the "N 0 R" references between "/Kids [" and "]".
    std::vector<std::uint32_t> Kids(std::uint32_t n) const {
        std::vector<std::uint32_t> kids;
        const std::string& text = Object(n);
        const std::size_t open = text.find("/Kids [");
        if (open == std::string::npos)
            return kids;
        std::size_t at = open + 7;
        const std::size_t close = text.find(']', at);
        while (at < close) {
            const std::size_t next = text.find(" 0 R", at);
            if (next == std::string::npos || next > close)
                break;
            kids.push_back(static_cast<std::uint32_t>(std::stoul(text.substr(at, next - at))));
            at = next + 4;
        }
        return kids;
    }
    // Page objects in page order (through the tree from the catalog's root node).
    std::vector<std::uint32_t> Pages() const {
        std::vector<std::uint32_t> pages;
        Collect(Reference(root, "/Pages"), pages);
        return pages;
    }
    // The bytes between "stream\n" and "endstream" of object n.
    std::string Stream(std::uint32_t n) const {
        const std::string& text = Object(n);
        const std::size_t start = text.find("stream\n");
        const std::size_t end = text.rfind("endstream");
        if (start == std::string::npos || end == std::string::npos || end < start + 7)
            return {};
        return text.substr(start + 7, end - start - 7);
    }
    // The content stream of page object n.
    std::string Content(std::uint32_t page) const { return Stream(Reference(page, "/Contents")); }

private:
    // Depth first, kids in order; the tree may be a long chain of nodes.
    void Collect(std::uint32_t top, std::vector<std::uint32_t>& pages) const {
        std::vector<std::uint32_t> open{top};
        while (!open.empty() && open.size() <= objects.size()) {
            const std::uint32_t node = open.back();
            open.pop_back();
            if (Object(node).find("/Type /Page\n") != std::string::npos) {
                pages.push_back(node);
                continue;
            }
            const std::vector<std::uint32_t> kids = Kids(node);
            open.insert(open.end(), kids.rbegin(), kids.rend());
        }
    }
};

inline PdfStructure Failed(std::string problem) {
    PdfStructure result;
    result.problem = std::move(problem);
    return result;
}

// Every cross-reference entry must be 20 bytes and point at "N 0 obj" of its object.
inline PdfStructure ReadPdfStructure(const std::string& pdf) {
    PdfStructure result;
    const std::size_t startxref = pdf.rfind("startxref\n");
    if (startxref == std::string::npos)
        return Failed("no startxref");
    const std::size_t xref = std::stoul(pdf.substr(startxref + 10));
    if (pdf.compare(xref, 7, "xref\n0 ") != 0)
        return Failed("startxref does not point at xref");
    const std::size_t countEnd = pdf.find('\n', xref + 7);
    const std::size_t count = std::stoul(pdf.substr(xref + 7, countEnd - xref - 7));
    std::size_t entry = countEnd + 1;
    if (pdf.compare(entry, 20, "0000000000 65535 f \n") != 0)
        return Failed("entry 0 is not the free head");
    for (std::size_t n = 1; n < count; ++n) {
        entry += 20;
        const std::string text = pdf.substr(entry, 20);
        if (text.size() != 20 || text.substr(10) != " 00000 n \n")
            return Failed("entry " + std::to_string(n) + " is not 20 bytes: " + text);
        const std::size_t offset = std::stoul(text.substr(0, 10));
        const std::string opening = std::to_string(n) + " 0 obj";
        if (pdf.compare(offset, opening.size(), opening) != 0)
            return Failed("entry " + std::to_string(n) + " does not point at its object");
        const std::size_t end = pdf.find("endobj", offset);
        result.objects[static_cast<std::uint32_t>(n)] = pdf.substr(offset, end - offset);
    }
    if (pdf.compare(entry + 20, 10, "\ntrailer\n<") != 0)
        return Failed("the trailer does not follow the table");
    const std::size_t rootAt = pdf.find("/Root ", entry);
    result.root = static_cast<std::uint32_t>(std::stoul(pdf.substr(rootAt + 6)));
    return result;
}

// qpdf --check of the file at path passes without warnings; skipped without qpdf.
inline void ExpectQpdfAccepts(const std::string& path) {
    const std::optional<std::string> qpdf = FindOnPath("qpdf");
    if (!qpdf)
        return;
    const RunResult check = RunProgram({*qpdf, "--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
        << check.output;
}
