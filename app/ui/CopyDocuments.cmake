# Build step (cmake -P): copies the help document DOCUMENT from SOURCE_DIR to DEST_DIR when they
# differ; a document not yet written gets an empty placeholder in DEST_DIR only.
if(EXISTS "${SOURCE_DIR}/${DOCUMENT}")
  file(COPY_FILE "${SOURCE_DIR}/${DOCUMENT}" "${DEST_DIR}/${DOCUMENT}" ONLY_IF_DIFFERENT)
elseif(NOT EXISTS "${DEST_DIR}/${DOCUMENT}")
  file(TOUCH "${DEST_DIR}/${DOCUMENT}")
endif()
