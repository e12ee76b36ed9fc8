// TdaSQLLink and TdaLinkBroker: what makes one query the detail of another. A link pairs a field
// of the master query with a field of the detail query; the detail query keeps its links and
// the broker creates, checks and colours them, so the data workspace can draw linked fields.
//
// A detail query keeps its links (TdaSQLLink: a copy of a master select field and of a detail
// select field) as children of its own, streamed with it; its TdaLinkBroker creates, checks and
// colours them. A link read under a broker, as a stream may hold it, is handed to the broker's
// query. A detail field serves one link only, so the available detail link fields leave out the
// detail fields of the links. Link colours are counted per field: the first link gives its colour,
// the last one to go takes it back.
#pragma once

#include "report/dataaccess/Field.h"

class TdaSQL;

inline constexpr Integer daLinkChildType = 9;
inline constexpr Integer daMasterLinkFieldChildType = 10;
inline constexpr Integer daDetailLinkFieldChildType = 11;

// Gives a field a link colour, counted: a second link keeps the first colour and raises the
// count; releasing (colour 0) lowers it, and the colour goes back to 0 with the last release.
// A field being read takes the colour as it stands.
void daSetFieldLinkColor(TdaField* aField, TColor aColor);

// Whether a master field of one type can be compared with a detail field of the other: both
// numbers, both texts, both dates or times, both truth values; a type nobody knows (a variant,
// a type not yet read) is given the benefit of the doubt. Pictures and blobs link to nothing.
bool daLinkableTypes(TppDataType aMaster, TppDataType aDetail);
// The message that refuses a link between the two fields.
String daUnlinkableTypesMessage(const TdaField* aMaster, const TdaField* aDetail);

class TdaSQLLink : public TdaChild {
  KOVAR_CLASS(TdaSQLLink, TdaChild)

  explicit TdaSQLLink(TComponent* AOwner);
  ~TdaSQLLink() override;

  // Copies of the source's two fields, and its query names.
  void Assign(TPersistent* Source) override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // A field of ChildType 10 becomes the master field, of 11 the detail field (the old one is freed).
  void AddChild(TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;

  TdaField* MasterField() const { return masterField_; }
  TdaField* DetailField() const { return detailField_; }
  const String& DetailSQLName() const { return detailSQLName_; }
  const String& MasterSQLName() const { return masterSQLName_; }
  void SetNames(const String& aDetailSQLName, const String& aMasterSQLName);
  // "detail alias -> master alias", as the link dialog lists it.
  String LinkDisplayText() const;
  bool Reading() const { return IsStreaming(); }

 private:
  void FreeFields();

  TdaField* detailField_ = nullptr;
  TdaField* masterField_ = nullptr;
  String detailSQLName_;
  String masterSQLName_;
};

// The detail query's agent for its links; the links themselves are the query's children.
class TdaLinkBroker : public TdaChild {
  KOVAR_CLASS(TdaLinkBroker, TdaChild)

  explicit TdaLinkBroker(TComponent* AOwner);

  // A link read under a broker (as older layouts store them) goes to the broker's query.
  void AddChild(TppRelative* aChild) override;
  void Assign(TPersistent* Source) override;

  void SetSQL(TdaSQL* aSQL) { sql_ = aSQL; }
  // EDataError when the broker has no query, or the query no master.
  TdaSQL* DetailSQL() const;
  TdaSQL* MasterSQL() const;
  void GetDetailFields(std::vector<TdaField*>& aList) const;
  // Up to version 5199 a link field's column alias was its name.
  void ConvertLinkFieldNames(Integer aVersion);

  bool HighlightingEnabled = true;
  void SetLinkColor(TdaSQLLink* aLink);
  void ClearLinkColor(TdaSQLLink* aLink);

 private:
  TdaSQL* sql_ = nullptr;
};
