#include "output/output_queue.h"

#include <utility>

void COutputQueue::AddTail(const char* text) { m_texts.emplace_back(text); }

std::string COutputQueue::RemoveHead() {
  if (m_texts.empty()) return std::string();
  std::string text = std::move(m_texts.front());
  m_texts.pop_front();
  return text;
}

std::string COutputQueue::RemoveTail() {
  if (m_texts.empty()) return std::string();
  std::string text = std::move(m_texts.back());
  m_texts.pop_back();
  return text;
}
