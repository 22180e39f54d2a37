// A fixture for tests of the document file format: a started program in a
// scratch folder of its own, files put there as bytes and read as the
// document, and the document written back to bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/setup_record.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_files.h"
#include "text/document_name.h"
#include "text/line_store.h"

class DocumentFileFixture : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        scenario_start();
        dir = scenario_snapshot().directory;
        setup.remember_setup = 0;
    }

    std::string path(const std::string& name) const
    {
        return dir + "/" + name;
    }

    // Makes the file `name` of these bytes and reads it as the document;
    // false (and a failure) when it cannot be opened.
    bool read_file_as_document(const std::string& data, const char* name)
    {
        write_file(path(name), data);
        reset_document(DocumentReset::erase);
        TextStream* s = open_document_stream(name, "r");
        EXPECT_NE(s, nullptr);
        if (s == nullptr)
            return false;
        read_document(name, s, 0);
        return true;
    }

    // Writes the document under document_name = name; the file's bytes.
    std::string write_document_as(const char* name = "out.txt")
    {
        std::strcpy(document_name, name);
        TextStream* s = open_document_stream(document_name, "w");
        EXPECT_NE(s, nullptr);
        if (s == nullptr)
            return "";
        EXPECT_EQ(write_document(s), 1);
        return read_file(path(name));
    }
};
