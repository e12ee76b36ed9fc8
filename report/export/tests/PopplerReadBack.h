// What poppler's tools read from a PDF: the words of pdftotext -bbox with their boxes, and the
// images of pdfimages -list.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/tests/FileCheck.h"

namespace pdftest {

// A word of pdftotext -bbox: its box in points from the page's top left.
struct BoxWord {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string Text;
};

inline std::vector<BoxWord> BoxWords(const std::string& html) {
  std::vector<BoxWord> words;
  std::size_t at = 0;
  while ((at = html.find("<word xMin=\"", at)) != std::string::npos) {
    BoxWord word;
    std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &word.xMin, &word.yMin,
                &word.xMax, &word.yMax);
    const std::size_t text = html.find('>', at) + 1;
    word.Text = html.substr(text, html.find("</word>", text) - text);
    words.push_back(word);
    at = text;
  }
  return words;
}

// The words of the file, page by page (pages without words included).
inline std::vector<std::vector<BoxWord>> PageBoxWords(const std::string& pdf) {
  const std::string html = RunCommand("pdftotext -bbox '" + pdf + "' - 2>&1");
  std::vector<std::vector<BoxWord>> pages;
  for (std::size_t at = html.find("<page "); at != std::string::npos;) {
    const std::size_t next = html.find("<page ", at + 1);
    pages.push_back(BoxWords(html.substr(at, next == std::string::npos ? std::string::npos : next - at)));
    at = next;
  }
  return pages;
}

inline const BoxWord* FindBoxWord(const std::vector<BoxWord>& words, const std::string& text) {
  for (const BoxWord& w : words)
    if (w.Text == text) return &w;
  return nullptr;
}

// One row of pdfimages -list: page, num, type, width, height, color, comp, bpc, enc, ..., object.
struct ListedImage {
  int Page = 0, Width = 0, Height = 0, Bpc = 0, Object = 0;
  std::string Type, Color, Encoding;
};

inline std::vector<ListedImage> ListedImages(const std::string& pdf) {
  std::istringstream lines(RunCommand("pdfimages -list '" + pdf + "' 2>&1"));
  std::vector<ListedImage> images;
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    ListedImage image;
    int number = 0, components = 0;
    std::string interpolate;
    in >> image.Page >> number >> image.Type >> image.Width >> image.Height >> image.Color >> components >>
        image.Bpc >> image.Encoding >> interpolate >> image.Object;
    images.push_back(image);
  }
  return images;
}

}  // namespace pdftest
