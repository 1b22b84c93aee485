// The curve on its own: where it passes, how long it is, how evenly it is walked, what is nearest.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <limits>
#include <random>

#include "platform/path/PathCurve.h"

namespace oob {
namespace {

// An S through unevenly spaced points, with a rise: what a level's path looks like at its worst.
std::vector<glm::vec3> Wiggle() {
    return {{0, 0, 0}, {0, 0, 4}, {3, 0.5f, 9}, {3.5f, 1, 10}, {-2, 1, 18}, {-2, 0, 30}, {6, 0, 34}};
}

std::vector<glm::vec3> Circle(float radius, int pointsOnQuarter, int quarters) {
    std::vector<glm::vec3> points;
    for (int i = 0; i <= pointsOnQuarter * quarters; ++i) {
        const float a = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(pointsOnQuarter);
        points.push_back({radius * std::sin(a), 0, radius - radius * std::cos(a)});
    }
    return points;
}

TEST(PathCurve, PassesThroughEveryControlPointInOrder) {
    const auto points = Wiggle();
    const PathCurve curve(points);
    // Walk finely and see each control point come by, in order.
    std::size_t next = 0;
    const int steps = 20000;
    for (int i = 0; i <= steps && next < points.size(); ++i) {
        const glm::vec3 at = curve.AtDistance(curve.Length() * i / steps).position;
        if (glm::length(at - points[next]) < 0.01f) ++next;
    }
    EXPECT_EQ(next, points.size());
    EXPECT_EQ(curve.AtDistance(0).position, points.front());
    EXPECT_LT(glm::length(curve.AtDistance(curve.Length()).position - points.back()), 1e-4f);
}

TEST(PathCurve, LengthOfACircularArcIsItsArcLength) {
    struct Case {
        float radius;
        int pointsOnQuarter;
        int quarters;
        double tolerance;  // share of the true length
    };
    for (const Case& c : {Case{10, 3, 1, 0.01}, Case{10, 6, 2, 0.003}, Case{2, 4, 3, 0.005}}) {
        const PathCurve curve(Circle(c.radius, c.pointsOnQuarter, c.quarters));
        const double expected = glm::half_pi<double>() * c.radius * c.quarters;
        EXPECT_NEAR(curve.Length(), expected, expected * c.tolerance)
            << "radius " << c.radius << ", " << c.pointsOnQuarter << " points a quarter";
    }
}

TEST(PathCurve, EqualDistancesAreEqualStepsAlongTheCurve) {
    const PathCurve curve(Wiggle());
    // The curve's own length between samples a run's step apart, measured in fine pieces, is the step:
    // the character keeps its pace through the bends.
    const double step = 0.1;
    const int pieces = 16;
    double worst = 0;
    for (double d = 0; d + step <= curve.Length(); d += step) {
        double walked = 0;
        for (int i = 0; i < pieces; ++i) {
            walked += glm::length(curve.AtDistance(d + step * (i + 1) / pieces).position -
                                  curve.AtDistance(d + step * i / pieces).position);
        }
        worst = std::max(worst, std::abs(walked - step) / step);
    }
    EXPECT_LT(worst, 0.01);
}

TEST(PathCurve, TangentIsUnitAndAlongTheMotion) {
    const PathCurve curve(Wiggle());
    for (double d = 0.05; d < curve.Length() - 0.05; d += 0.5) {
        const CurvePoint at = curve.AtDistance(d);
        const glm::vec3 motion =
            glm::normalize(curve.AtDistance(d + 0.01).position - curve.AtDistance(d - 0.01).position);
        EXPECT_NEAR(glm::length(at.tangent), 1.0f, 1e-4f);
        EXPECT_GT(glm::dot(at.tangent, motion), 0.999f) << "at " << d;
    }
}

TEST(PathCurve, DistancesAreClampedToTheCurve) {
    const PathCurve curve(Wiggle());
    EXPECT_EQ(curve.AtDistance(-5).position, curve.AtDistance(0).position);
    EXPECT_EQ(curve.AtDistance(curve.Length() + 5).position, curve.AtDistance(curve.Length()).position);
}

TEST(PathCurve, DegenerateInputsGiveAUsableCurve) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        double length;
        glm::vec3 at;
    };
    const Case cases[] = {
        {"none", {}, 0, {0, 0, 0}},
        {"one", {{1, 2, 3}}, 0, {1, 2, 3}},
        {"one repeated", {{1, 2, 3}, {1, 2, 3}}, 0, {1, 2, 3}},
        {"two", {{0, 0, 0}, {0, 0, 5}}, 5, {0, 0, 2.5f}},
        {"repeats in between", {{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}}, 5, {0, 0, 2.5f}},
    };
    for (const Case& c : cases) {
        const PathCurve curve(c.points);
        EXPECT_NEAR(curve.Length(), c.length, 1e-4) << c.name;
        const CurvePoint mid = curve.AtDistance(c.length / 2);
        EXPECT_LT(glm::length(mid.position - c.at), 1e-4f) << c.name;
        EXPECT_FALSE(std::isnan(mid.tangent.x) || std::isnan(mid.tangent.y) || std::isnan(mid.tangent.z))
            << c.name;
        EXPECT_NEAR(curve.NearestDistance({7, 7, 7}, 0, c.length), c.length < 1 ? 0 : c.length, 1e-3)
            << c.name;
    }
}

// The nearest point by walking the whole curve in tiny steps.
double BruteNearest(const PathCurve& curve, glm::vec3 p, double from, double to) {
    double best = from, bestSquared = std::numeric_limits<double>::infinity();
    for (double d = from; d <= to; d += 0.005) {
        const glm::vec3 q = curve.AtDistance(d).position;
        const double squared = glm::dot(p - q, p - q);
        if (squared < bestSquared) {
            bestSquared = squared;
            best = d;
        }
    }
    return best;
}

TEST(PathCurve, ProjectionFindsTheNearestPoint) {
    const PathCurve curve(Wiggle());
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-6, 9), y(-2, 3), z(-3, 37);
    for (int i = 0; i < 30; ++i) {
        const glm::vec3 p(x(random), y(random), z(random));
        const double found = curve.NearestDistance(p, 0, curve.Length());
        const double brute = BruteNearest(curve, p, 0, curve.Length());
        const glm::vec3 a = curve.AtDistance(found).position, b = curve.AtDistance(brute).position;
        // Same distance to the point (two equally near places may both be right).
        EXPECT_LE(glm::length(p - a), glm::length(p - b) + 1e-4f) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(PathCurve, ProjectionOfAPointOnTheCurveIsItsDistance) {
    const PathCurve curve(Wiggle());
    for (double d = 0; d <= curve.Length(); d += 1.7) {
        EXPECT_NEAR(curve.NearestDistance(curve.AtDistance(d).position, 0, curve.Length()), d, 2e-3);
    }
}

TEST(PathCurve, ProjectionStaysWithinTheRange) {
    // A hairpin: the start and the end pass close by each other.
    const PathCurve curve({{0, 0, 0}, {0, 0, 10}, {3, 0, 13}, {6, 0, 10}, {6, 0, 0}});
    const glm::vec3 nearStart(1, 0, 1);
    const double whole = curve.NearestDistance(nearStart, 0, curve.Length());
    EXPECT_LT(whole, 2.0);
    const double from = curve.Length() * 0.6;
    const double late = curve.NearestDistance(nearStart, from, curve.Length());
    EXPECT_GE(late, from);
    EXPECT_NEAR(late, BruteNearest(curve, nearStart, from, curve.Length()), 3e-3);
    // A range that lies wholly past the nearest place answers its own nearer end.
    EXPECT_NEAR(curve.NearestDistance(curve.AtDistance(1).position, 5, 8), 5, 1e-3);
}

}  // namespace
}  // namespace oob
