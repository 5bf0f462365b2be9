#pragma once
// Which service shortens links, and a row that opens the form for the user's own shortener account.
#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class URLShortnrViewController : public SingleChoiceViewController {
 public:
  static constexpr const char* kBitLyName = "BitLy";
  static constexpr const char* kAccountRow = "Customize BitLy account";

  URLShortnrViewController();

  int numberOfRows(platform::ui::TableView&, int) override { return 3; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& path) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;
};

}  // namespace veltrin
